// The profile's save container "drovey.dat": named sections (the arcade progress, the career
// save, settings) back to back, a directory after them and a checksum of the section bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assets {

// Section name to section bytes, ordered by name byte for byte; the container is written in
// this order.
using SaveSet = std::map<std::string, std::vector<unsigned char>>;

// The container's checksum of `count` bytes: starting from 0x5A5A5A5A5A5A5A5A, rotate left by
// one bit and xor in each byte.
std::uint64_t saveChecksum(const unsigned char* bytes, std::size_t count);

// Every section of a container; a damaged container is refused whole with core::ParseError.
SaveSet parseSaveSet(const std::vector<unsigned char>& bytes);

// A container holding every section of the set, in the set's order.
std::vector<unsigned char> writeSaveSet(const SaveSet& saveSet);

}  // namespace assets

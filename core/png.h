// The program's small PNG codec over zlib (8-bit RGBA written; 8-bit RGB and RGBA, not
// interlaced, read) and two general zlib wrappers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace core {

// Writes rows from the top of RGBA pixels as one PNG with a single IDAT chunk made at `level`.
// False unless width and height are above 0 and `rgba` holds exactly width x height x 4 bytes,
// or when compression, opening or writing fails.
bool writePng(const std::string& path, unsigned width, unsigned height, const std::vector<unsigned char>& rgba,
              int level);
// Decodes a PNG held in memory to RGBA (RGB gets alpha 255). On failure returns false and leaves
// the outputs untouched.
bool readPng(const std::vector<unsigned char>& bytes, unsigned& width, unsigned& height,
             std::vector<unsigned char>& rgba);

// One zlib stream of the bytes at level 9; empty when compression fails.
std::vector<unsigned char> deflate(const std::vector<unsigned char>& bytes);
// The bytes of one zlib stream, only when it inflates without error to exactly `size` bytes.
// One zlib stream inflated into `out`, which has room for `capacity` bytes; bytes after the
// stream's end are ignored. The number of bytes made, or nothing when the stream is damaged,
// incomplete or needs more room. Safe to call from several threads at once.
std::optional<std::size_t> inflateInto(const unsigned char* bytes, std::size_t size, unsigned char* out,
                                       std::size_t capacity);
std::optional<std::vector<unsigned char>> inflate(const std::vector<unsigned char>& bytes, unsigned long long size);

}  // namespace core

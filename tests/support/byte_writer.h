// Little-endian appenders and patchers for building binary fixtures of the game's formats, on
// top of core/byte_writer.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<unsigned char>;

void appendU8(Bytes& out, std::uint8_t value);
void appendU16(Bytes& out, std::uint16_t value);
void appendU32(Bytes& out, std::uint32_t value);
void appendI32(Bytes& out, std::int32_t value);
void appendF32(Bytes& out, float value);
void appendBytes(Bytes& out, const Bytes& bytes);
// The text's bytes cut or padded with zero bytes to exactly size bytes.
void appendFixedText(Bytes& out, const std::string& text, std::size_t size);
// Overwrites four bytes at offset with a little-endian value.
void overwriteU32(Bytes& out, std::size_t offset, std::uint32_t value);
void overwriteF32(Bytes& out, std::size_t offset, float value);

}  // namespace testing_support

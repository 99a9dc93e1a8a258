/*
 * Builds little-endian bytes by shifting values apart, so the result does not depend on the host's
 * byte order. The free functions work on a caller's vector, and the class's wider integer and
 * float methods go through them onto its own.
 */
#include "core/byte_writer.h"

#include <bit>
#include <stdexcept>

namespace core {

void appendU16(std::vector<unsigned char>& out, std::uint16_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void appendU32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void overwriteU32(std::vector<unsigned char>& out, std::size_t offset, std::uint32_t value) {
    // Testing the offset first keeps the unsigned subtraction from wrapping. With 10 bytes held,
    // offset 6 is the last one accepted.
    if (offset > out.size() || out.size() - offset < 4)
        throw std::out_of_range("overwriteU32 past the end");
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

void ByteWriter::u8(std::uint8_t value) { bytes_.push_back(value); }
void ByteWriter::u16(std::uint16_t value) { appendU16(bytes_, value); }
void ByteWriter::u32(std::uint32_t value) { appendU32(bytes_, value); }
void ByteWriter::i32(std::int32_t value) { appendU32(bytes_, static_cast<std::uint32_t>(value)); }
// The bit pattern is stored unchanged, so 1.0f becomes the bytes 00 00 80 3F.
void ByteWriter::f32(float value) { appendU32(bytes_, std::bit_cast<std::uint32_t>(value)); }

void ByteWriter::bytes(const unsigned char* data, std::size_t size) {
    // With a size of zero, data is not touched and may be null.
    if (size != 0)
        bytes_.insert(bytes_.end(), data, data + size);
}

void ByteWriter::fixedText(std::string_view text, std::size_t size) {
    // Text that fills the field gets no closing zero; "abc" in a field of 5 gets two.
    for (std::size_t i = 0; i < size; ++i)
        bytes_.push_back(i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
}

void ByteWriter::patchU32(std::size_t offset, std::uint32_t value) { overwriteU32(bytes_, offset, value); }
void ByteWriter::patchF32(std::size_t offset, float value) { patchU32(offset, std::bit_cast<std::uint32_t>(value)); }

}  // namespace core

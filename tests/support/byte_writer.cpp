#include "tests/support/byte_writer.h"

#include <bit>

namespace testing_support {

void appendU8(Bytes& out, std::uint8_t value) { out.push_back(value); }

void appendU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void appendU32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void appendI32(Bytes& out, std::int32_t value) { appendU32(out, static_cast<std::uint32_t>(value)); }

void appendF32(Bytes& out, float value) { appendU32(out, std::bit_cast<std::uint32_t>(value)); }

void appendBytes(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void appendFixedText(Bytes& out, const std::string& text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
}

void overwriteU32(Bytes& out, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.at(offset + i) = static_cast<unsigned char>(value >> (8 * i));
}

void overwriteF32(Bytes& out, std::size_t offset, float value) {
    overwriteU32(out, offset, std::bit_cast<std::uint32_t>(value));
}

}  // namespace testing_support

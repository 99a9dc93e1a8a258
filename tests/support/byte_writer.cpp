/*
 * Forwards the fixtures' appends and patches to the core byte functions, turning signed and float
 * values into their 32-bit patterns first, so 1.0f goes out as 0x3F800000.
 */
#include "tests/support/byte_writer.h"

#include "core/byte_writer.h"

#include <bit>

namespace testing_support {

void appendU8(Bytes& out, std::uint8_t value) { out.push_back(value); }
void appendU16(Bytes& out, std::uint16_t value) { core::appendU16(out, value); }
void appendU32(Bytes& out, std::uint32_t value) { core::appendU32(out, value); }
void appendI32(Bytes& out, std::int32_t value) { core::appendU32(out, static_cast<std::uint32_t>(value)); }
void appendF32(Bytes& out, float value) { core::appendU32(out, std::bit_cast<std::uint32_t>(value)); }
// The two arguments must be different vectors, since insert may not take a range from the vector
// it grows.
void appendBytes(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void appendFixedText(Bytes& out, const std::string& text, std::size_t size) {
    // The writer takes over the buffer and hands it back, so earlier bytes stay in front without
    // being copied.
    core::ByteWriter writer(std::move(out));
    writer.fixedText(text, size);
    out = writer.take();
}

void overwriteU32(Bytes& out, std::size_t offset, std::uint32_t value) { core::overwriteU32(out, offset, value); }

void overwriteF32(Bytes& out, std::size_t offset, float value) {
    core::overwriteU32(out, offset, std::bit_cast<std::uint32_t>(value));
}

}  // namespace testing_support

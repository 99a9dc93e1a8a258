/*
 * Reads little-endian numbers, arrays and text from a block of bytes at a moving offset, and
 * throws ParseError instead of reading past the end. The reads check the wanted size against what
 * remains, then copy, then advance the offset. Array reads also guard the size multiplication and
 * share one unchecked copy routine for 4-byte elements.
 */
#include "core/byte_reader.h"

#include <bit>
#include <cstring>
#include <limits>

namespace core {

ByteReader::ByteReader(const std::vector<unsigned char>& bytes, std::string name)
    : data_(bytes), name_(std::move(name)) {}

// The subtraction relies on the offset never passing the size; checking before each advance and
// the bound in seek() keep that true.
void ByteReader::require(unsigned long long n) const {
    // Unsigned comparison against what remains, so a huge count from a corrupt file fails
    // cleanly instead of wrapping.
    const unsigned long long left = data_.size() - offset_;
    if (n > left)
        fail("needs " + std::to_string(n) + " more bytes but only " + std::to_string(left) + " remain");
}

void ByteReader::requireCount(unsigned long long count, unsigned long long each) const {
    // Dividing avoids a product that wraps: 2^63 records of 2 bytes would multiply to 0 and pass
    // the check below.
    if (each != 0 && count > std::numeric_limits<unsigned long long>::max() / each)
        fail("needs " + std::to_string(count) + " records of " + std::to_string(each) + " bytes but only " +
             std::to_string(remaining()) + " bytes remain");
    require(count * each);
}

void ByteReader::fail(const std::string& message) const {
    throw ParseError(name_ + " at offset " + std::to_string(offset_) + ": " + message);
}

// A count equal to `most` is accepted. The four bytes are consumed before the test, so the error's
// offset lies just after the count.
std::uint32_t ByteReader::count(std::uint32_t most, const char* what) {
    const std::uint32_t n = u32();
    if (n > most)
        fail(std::string("implausible ") + what + " count");
    return n;
}

std::uint32_t ByteReader::recordCount(unsigned long long each, const char* what) {
    const std::uint32_t n = u32();
    // Only the bytes after the count matter: with 100 left and 16-byte records, 6 records (96)
    // pass and 7 (112) fail.
    if (each * n > remaining())
        fail(std::string("implausible ") + what + " count");
    return n;
}

template <typename T>
T ByteReader::read() {
    require(sizeof(T));
    // Little-endian by assembling bytes, so neither alignment nor host order matters.
    std::uint32_t bits = 0;
    // The lowest byte comes first, so the bytes 0x34 0x12 give 0x1234. The 32-bit accumulator
    // limits T to four bytes.
    for (unsigned i = 0; i < sizeof(T); ++i)
        bits |= std::uint32_t(data_[offset_ + i]) << (8 * i);
    offset_ += sizeof(T);
    T value;
    if constexpr (sizeof(T) == 4) {
        // Copying the bit pattern is what makes this right for float; a cast would convert the
        // integer's numeric value instead.
        std::memcpy(&value, &bits, 4);
    } else {
        value = static_cast<T>(bits);
    }
    return value;
}

std::uint8_t ByteReader::u8() { return read<std::uint8_t>(); }
std::uint16_t ByteReader::u16() { return read<std::uint16_t>(); }
std::uint32_t ByteReader::u32() { return read<std::uint32_t>(); }
std::int32_t ByteReader::i32() { return read<std::int32_t>(); }
float ByteReader::f32() { return read<float>(); }

// Bulk copies where the host is little-endian, as the game's files are; byte by byte elsewhere.
std::vector<std::uint16_t> ByteReader::u16s(unsigned long long count) {
    // Checked before the vector is allocated, so a corrupt count fails here rather than asking for
    // a huge block of memory.
    requireCount(count, 2);
    std::vector<std::uint16_t> out(count);
    const unsigned char* from = data_.data() + offset_;
    if constexpr (std::endian::native == std::endian::little) {
        // An empty vector may give a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (count != 0)
            std::memcpy(out.data(), from, 2 * count);
    } else {
        for (unsigned long long i = 0; i < count; ++i)
            out[i] = static_cast<std::uint16_t>(from[2 * i] | from[2 * i + 1] << 8);
    }
    offset_ += 2 * count;
    return out;
}

std::vector<std::int32_t> ByteReader::i32s(unsigned long long count) {
    requireCount(count, 4);
    std::vector<std::int32_t> out(count);
    words(out.data(), count);
    return out;
}

std::vector<float> ByteReader::f32s(unsigned long long count) {
    // The overload called below checks again, but this check has to come before the allocation.
    requireCount(count, 4);
    std::vector<float> out(count);
    f32s(out.data(), count);
    return out;
}

void ByteReader::f32s(float* out, unsigned long long count) {
    requireCount(count, 4);
    words(out, count);
}

// Does no bounds check of its own: callers must pass requireCount(count, 4) first. It advances the
// offset itself, so they must not.
template <typename T>
void ByteReader::words(T* out, unsigned long long count) {
    static_assert(sizeof(T) == 4);
    const unsigned char* from = data_.data() + offset_;
    if constexpr (std::endian::native == std::endian::little) {
        if (count != 0)
            std::memcpy(out, from, 4 * count);
    } else {
        for (unsigned long long i = 0; i < count; ++i, from += 4)
            out[i] = std::bit_cast<T>(std::uint32_t(from[0]) | std::uint32_t(from[1]) << 8 |
                                      std::uint32_t(from[2]) << 16 | std::uint32_t(from[3]) << 24);
    }
    offset_ += 4 * count;
}

std::string ByteReader::fixedString(unsigned long long n) {
    require(n);
    std::string text = fixedText(reinterpret_cast<const char*>(data_.data() + offset_), n);
    // Advances by the whole field even when the text ends early: an 8-byte field holding "AB" and
    // zeros returns two characters and moves 8 bytes.
    offset_ += n;
    return text;
}

std::vector<unsigned char> ByteReader::bytes(unsigned long long n) {
    require(n);
    std::vector<unsigned char> out(data_.begin() + static_cast<std::ptrdiff_t>(offset_),
                                   data_.begin() + static_cast<std::ptrdiff_t>(offset_ + n));
    offset_ += n;
    return out;
}

void ByteReader::skip(unsigned long long n) {
    require(n);
    offset_ += n;
}

void ByteReader::seek(unsigned long long offset) {
    // An offset equal to the size is allowed and leaves nothing remaining, so the next read of one
    // or more bytes fails.
    if (offset > data_.size())
        fail("seek to " + std::to_string(offset) + " past the end (" + std::to_string(data_.size()) + ")");
    offset_ = offset;
}

// Text stops at the first zero byte, or takes all n characters when there is none, so a completely
// filled field needs no terminator.
std::string fixedText(const char* chars, unsigned long long n) {
    if (n == 0)
        return {};
    const void* zero = std::memchr(chars, 0, n);
    const auto length = zero ? static_cast<unsigned long long>(static_cast<const char*>(zero) - chars) : n;
    return std::string(chars, length);
}

}  // namespace core

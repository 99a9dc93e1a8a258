// The little-endian cursor every reader of a binary format walks its bytes with, the one
// exception type for bad data in a file, and the fixed-size text field helper.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace core {

// Bad data in a file; the message names the source first.
class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteReader {
public:
    ByteReader(const std::vector<unsigned char>& bytes, std::string name);

    // Returns when at least n bytes remain; otherwise fails with the "needs" message.
    void require(unsigned long long n) const;
    // Returns when count records of `each` bytes fit in what remains, worked out in 64 bits so a
    // huge count from a damaged file cannot wrap; otherwise fails with the "needs" message.
    void requireCount(unsigned long long count, unsigned long long each) const;
    [[noreturn]] void fail(const std::string& message) const;
    // A u32 count of at most `most`; a larger one fails with "implausible <what> count".
    std::uint32_t count(std::uint32_t most, const char* what);
    // A u32 count of records of `each` bytes that fit in what remains after it, worked out in
    // 64 bits; more fails with "implausible <what> count".
    std::uint32_t recordCount(unsigned long long each, const char* what);

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int32_t i32();
    float f32();
    // count values in one bulk copy, the count checked against what remains first.
    std::vector<std::uint16_t> u16s(unsigned long long count);
    std::vector<std::int32_t> i32s(unsigned long long count);
    std::vector<float> f32s(unsigned long long count);
    void f32s(float* out, unsigned long long count);
    std::string fixedString(unsigned long long n);
    std::vector<unsigned char> bytes(unsigned long long n);
    void skip(unsigned long long n);
    void seek(unsigned long long offset);

    unsigned long long offset() const { return offset_; }
    unsigned long long size() const { return data_.size(); }
    unsigned long long remaining() const { return data_.size() - offset_; }
    const std::string& name() const { return name_; }

private:
    template <typename T>
    T read();
    // count 4-byte words into out, already checked against what remains.
    template <typename T>
    void words(T* out, unsigned long long count);

    const std::vector<unsigned char>& data_;
    std::string name_;
    unsigned long long offset_ = 0;
};

// The first n characters cut at the first zero byte among them.
std::string fixedText(const char* chars, unsigned long long n);

}  // namespace core

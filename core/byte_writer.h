// The little-endian writer every writer of the game's binary formats (saves, records) builds its
// bytes with, the counterpart of core::ByteReader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace core {

class ByteWriter {
public:
    ByteWriter() = default;
    // Appends to bytes the caller already holds.
    explicit ByteWriter(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    void u8(std::uint8_t value);
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void i32(std::int32_t value);
    void f32(float value);
    void bytes(const unsigned char* data, std::size_t size);
    void bytes(const std::vector<unsigned char>& data) { bytes(data.data(), data.size()); }
    // The text's bytes cut or padded with zero bytes to exactly size bytes.
    void fixedText(std::string_view text, std::size_t size);
    // Overwrites four bytes already written at offset.
    void patchU32(std::size_t offset, std::uint32_t value);
    void patchF32(std::size_t offset, float value);

    std::size_t size() const { return bytes_.size(); }
    const std::vector<unsigned char>& data() const { return bytes_; }
    std::vector<unsigned char> take() { return std::move(bytes_); }

private:
    std::vector<unsigned char> bytes_;
};

// The same writes onto a byte vector of the caller's.
void appendU16(std::vector<unsigned char>& out, std::uint16_t value);
void appendU32(std::vector<unsigned char>& out, std::uint32_t value);
// Overwrites four bytes at offset with a little-endian value; the offset must lie inside.
void overwriteU32(std::vector<unsigned char>& out, std::size_t offset, std::uint32_t value);

}  // namespace core

/*
 * Collects archive contents in two buffers, one for data and one for directory records, and joins
 * them into a file on request. Adding an entry first appends its bytes, which yields the file
 * offset, and then adds a record with that offset. The compressed path adds a chunk table between
 * these steps. Offsets already handed out stay valid because the data area only grows and the
 * directory is placed after it.
 */
#include "tests/support/dat_writer.h"

#include "core/dat_archive.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

namespace testing_support {

namespace {

// Two 32-bit words: the record count and the directory's offset.
constexpr std::uint32_t kHeaderSize = 8;

// Shifts bytes out lowest first, so the result does not depend on the host's byte order:
// 0x01020304 becomes 04 03 02 01.
void putU32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

std::vector<unsigned char> zlibStream(const std::vector<unsigned char>& bytes) {
    // The length starts as the worst-case size, which compress2 needs as its output capacity, and
    // is then overwritten with the size really used. The resize below drops the unused tail.
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<unsigned char> out(length);
    if (compress2(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), 6) != Z_OK)
        throw std::runtime_error("zlibStream: compress2 failed");
    out.resize(length);
    return out;
}

std::vector<unsigned char> toBytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::uint32_t DatWriter::data(const std::vector<unsigned char>& bytes) {
    // Taken before the insert, so it points at the first new byte. The first call returns 8, and
    // after 5 bytes the next returns 13.
    const auto offset = static_cast<std::uint32_t>(kHeaderSize + data_.size());
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return offset;
}

std::uint32_t DatWriter::chunkTable(const std::vector<std::pair<std::uint32_t, std::int32_t>>& chunks) {
    std::vector<unsigned char> table;
    for (const auto& [offset, length] : chunks) {
        putU32(table, offset);
        // The cast keeps the bit pattern, so a negative length reaches the file unchanged.
        putU32(table, static_cast<std::uint32_t>(length));
    }
    return data(table);
}

DatWriter& DatWriter::record(std::uint32_t hash, std::uint32_t offset, std::int32_t chunks, std::int32_t compressed,
                             std::int32_t size) {
    // Nothing is checked or merged: repeated hashes and offsets outside the file are kept in the
    // order of the calls.
    records_.push_back({hash, offset, chunks, compressed, size});
    return *this;
}

DatWriter& DatWriter::stored(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::uint32_t offset = data(bytes);
    return record(core::datNameHash(name), offset, 0, 0, static_cast<std::int32_t>(bytes.size()));
}

DatWriter& DatWriter::stored(const std::string& name, const std::string& text) {
    return stored(name, toBytes(text));
}

DatWriter& DatWriter::compressed(const std::string& name, const std::vector<unsigned char>& bytes,
                                 std::uint32_t chunkSize) {
    std::vector<std::pair<std::uint32_t, std::int32_t>> chunks;
    // The last chunk may be short: 70000 bytes at the default size give 32768, 32768 and 4464.
    // chunkSize must not be zero, or the loop would not advance. Empty input gives no chunks and
    // an empty table.
    for (std::size_t at = 0; at < bytes.size(); at += chunkSize) {
        const std::size_t end = std::min<std::size_t>(bytes.size(), at + chunkSize);
        const auto packed = zlibStream(std::vector<unsigned char>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                                  bytes.begin() + static_cast<std::ptrdiff_t>(end)));
        chunks.emplace_back(data(packed), static_cast<std::int32_t>(packed.size()));
    }
    // The table has to follow the chunks, since it stores the offsets that data() returned for
    // them.
    const std::uint32_t table = chunkTable(chunks);
    return record(core::datNameHash(name), table, static_cast<std::int32_t>(chunks.size()), 1,
                  static_cast<std::int32_t>(bytes.size()));
}

DatWriter& DatWriter::compressed(const std::string& name, const std::string& text) {
    return compressed(name, toBytes(text));
}

std::vector<unsigned char> DatWriter::bytes() const {
    std::vector<unsigned char> out;
    // Each directory record is five 32-bit fields, 20 bytes.
    out.reserve(kHeaderSize + data_.size() + 20 * records_.size());
    putU32(out, static_cast<std::uint32_t>(records_.size()));
    putU32(out, static_cast<std::uint32_t>(kHeaderSize + data_.size()));
    out.insert(out.end(), data_.begin(), data_.end());
    for (const Record& r : records_) {
        putU32(out, r.hash);
        putU32(out, r.offset);
        putU32(out, static_cast<std::uint32_t>(r.chunks));
        putU32(out, static_cast<std::uint32_t>(r.compressed));
        putU32(out, static_cast<std::uint32_t>(r.size));
    }
    return out;
}

std::filesystem::path DatWriter::write(const TempDir& dir, const std::string& relative) const {
    return dir.write(relative, bytes());
}

}  // namespace testing_support

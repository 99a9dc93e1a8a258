// Builds the game's ".dat" archives for tests: stored entries, entries deflated in 32 KiB zlib
// chunks, duplicate hashes, and raw records, chunk tables and headers for corrupt variants.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class TempDir;

class DatWriter {
public:
    static constexpr std::uint32_t kChunkSize = 32768;

    // An entry kept as is.
    DatWriter& stored(const std::string& name, const std::vector<unsigned char>& bytes);
    DatWriter& stored(const std::string& name, const std::string& text);
    // An entry deflated in chunks of `chunkSize` unpacked bytes, each its own zlib stream.
    DatWriter& compressed(const std::string& name, const std::vector<unsigned char>& bytes,
                          std::uint32_t chunkSize = kChunkSize);
    DatWriter& compressed(const std::string& name, const std::string& text);

    // Raw pieces for corrupt archives. `data` appends bytes to the data area and returns their
    // offset in the file; `chunkTable` appends a table of (offset, length) records the same way.
    std::uint32_t data(const std::vector<unsigned char>& bytes);
    std::uint32_t chunkTable(const std::vector<std::pair<std::uint32_t, std::int32_t>>& chunks);
    // A directory record as it stands in the file.
    DatWriter& record(std::uint32_t hash, std::uint32_t offset, std::int32_t chunks, std::int32_t compressed,
                      std::int32_t size);

    // The whole file: header, data area, then the directory.
    std::vector<unsigned char> bytes() const;
    // Writes the file below the folder and returns its path.
    std::filesystem::path write(const TempDir& dir, const std::string& relative) const;

private:
    struct Record {
        std::uint32_t hash, offset;
        std::int32_t chunks, compressed, size;
    };
    std::vector<unsigned char> data_;
    std::vector<Record> records_;
};

// One zlib stream of the bytes, as a compressed entry's chunk holds it.
std::vector<unsigned char> zlibStream(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> toBytes(const std::string& text);

}  // namespace testing_support

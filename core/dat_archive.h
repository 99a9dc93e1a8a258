// One of the game's ".dat" archives: a directory from name hash to entry, each entry stored
// as is or deflated in zlib chunks. The directory is read once; every read opens the file anew,
// so one archive object is shared by every store and thread without a lock.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace core {

// The archive's key for a name: case and "/" against "\" do not matter.
std::uint32_t datNameHash(const std::string& name);

class DatArchive {
public:
    // One directory record without its hash, which is the map's key.
    struct Entry {
        std::uint32_t offset = 0;
        std::int32_t chunks = 0;
        std::int32_t compressed = 0;
        std::int32_t size = 0;
    };

    // Reads the header and the directory; throws std::runtime_error when the file cannot be
    // opened and core::ParseError when it is not an archive.
    explicit DatArchive(const std::string& path);

    bool contains(const std::string& name) const;
    // The entry's bytes, or nothing when the directory has no such name.
    std::optional<std::vector<unsigned char>> read(const std::string& name) const;
    // Every entry by name hash; the first failing entry's exception ends it.
    std::unordered_map<std::uint32_t, std::vector<unsigned char>> readAll() const;
    std::vector<unsigned char> readEntry(const Entry& entry) const;
    std::ifstream open() const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::uint64_t fileSize_ = 0;
    std::unordered_map<std::uint32_t, Entry> entries_;
};

}  // namespace core

/*
 * Lays out a save container in memory: a header with the section count and the directory's offset,
 * the sections' bytes, one directory entry per section, then a checksum.
 */
#include "tests/support/save_container.h"

#include <algorithm>

namespace testing_support {

void putSaveU32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
    if (bytes.size() < at + 4)
        bytes.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::vector<unsigned char> saveContainer(const std::vector<SaveSection>& sections) {
    std::vector<unsigned char> out(8, 0);
    std::uint64_t sum = 0x5A5A5A5A5A5A5A5AULL;
    for (const SaveSection& section : sections) {
        // One sum runs on through all sections; rotating it before each byte makes byte order
        // count.
        for (const unsigned char byte : section.bytes)
            sum = ((sum << 1) | (sum >> 63)) ^ byte;
        out.insert(out.end(), section.bytes.begin(), section.bytes.end());
    }
    putSaveU32(out, 0, static_cast<std::uint32_t>(sections.size()));
    // The buffer ends where the directory will start, so its size is taken before any entry is
    // added.
    putSaveU32(out, 4, static_cast<std::uint32_t>(out.size()));
    for (const SaveSection& section : sections) {
        std::vector<unsigned char> name(128, 0);
        // A longer name is cut at 128 bytes, a shorter one padded with zeros.
        std::copy_n(section.name.begin(), std::min<std::size_t>(section.name.size(), 128), name.begin());
        out.insert(out.end(), name.begin(), name.end());
        putSaveU32(out, out.size(), static_cast<std::uint32_t>(section.bytes.size()));
    }
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(sum >> (8 * i)));
    return out;
}

std::size_t saveDirectoryOffset(const std::vector<unsigned char>& container) {
    return std::size_t(container.at(4)) | std::size_t(container.at(5)) << 8 | std::size_t(container.at(6)) << 16 |
           std::size_t(container.at(7)) << 24;
}

}  // namespace testing_support

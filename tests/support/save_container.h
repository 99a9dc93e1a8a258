// Builds the game's save container ("drovey.dat") from sections in any order, as the game
// may write them, so tests can read, damage and compare containers byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct SaveSection {
    std::string name;
    std::vector<unsigned char> bytes;
};

// Sections in the given order, the directory after them and the checksum of the section area.
std::vector<unsigned char> saveContainer(const std::vector<SaveSection>& sections);

// Offsets into a container built by saveContainer, for tests that damage one field.
std::size_t saveDirectoryOffset(const std::vector<unsigned char>& container);
void putSaveU32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value);

}  // namespace testing_support

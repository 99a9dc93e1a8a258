// Builds the ".dat" directory of one of the game's sound banks: a count, 164-byte entries with
// a WAVEFORMATEX record, and the sample data after the table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct AudioBankEntry {
    std::uint32_t size = 0;
    std::array<unsigned char, 18> format{};
    std::uint32_t dataOffset = 0;
    std::uint32_t start = 0;  // raw bits: an integer or a float, as the bank stores it
    std::string name;         // up to 16 bytes
};

// The WAVEFORMATEX bytes of an integer PCM format (tag 1 unless given).
std::array<unsigned char, 18> pcmFormat(int channels, std::uint32_t rate, int bits, int tag = 1);
// A float's bits as the bank's start and size fields hold them.
std::uint32_t floatBits(float value);

// The count, the entries and then `data`, as given.
std::vector<unsigned char> writeAudioBank(const std::vector<AudioBankEntry>& entries,
                                          const std::vector<unsigned char>& data = {});

struct BankSound {
    std::string name;
    std::uint32_t rate = 22050;
    int channels = 1;
    std::vector<std::int16_t> samples;
};

// A well-formed 16-bit sample bank holding these sounds, their data one after the other.
std::vector<unsigned char> writeSampleBank(const std::vector<BankSound>& sounds);

// One song of a streamed bank: its name and where it lies in the bank's data file, in seconds.
struct StreamedSong {
    std::string name;
    float start = 0;
    float length = 0;
};

// A streamed bank's directory (44.1 kHz stereo entries) for a data file made apart from it.
std::vector<unsigned char> writeStreamedBank(const std::vector<StreamedSong>& songs);

// A sample bank's ".cfg": one block per (sound name, sample name) pair.
std::string writeBankSounds(const std::vector<std::pair<std::string, std::string>>& sounds);

// `seconds` of a mono sine tone at 1/4 of full scale.
std::vector<std::int16_t> toneSamples(double frequency, double seconds, std::uint32_t rate);

}  // namespace testing_support

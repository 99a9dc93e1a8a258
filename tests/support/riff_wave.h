// Builds RIFF "WAVE" files chunk by chunk, so that tests can make sound files whose chunks
// claim other sizes than they hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RiffChunk {
    std::string id;  // four letters
    std::vector<unsigned char> data;
    // The length written in the chunk's header when it is not the data's own.
    std::optional<std::uint32_t> claimedSize;
};

// The data of a "fmt " chunk for 16-bit PCM.
std::vector<unsigned char> pcmFormatChunk(unsigned channels, unsigned rate);
// "RIFF", the length of what follows, "WAVE", then each chunk (padded to an even length).
std::vector<unsigned char> riffWave(const std::vector<RiffChunk>& chunks);

}  // namespace testing_support

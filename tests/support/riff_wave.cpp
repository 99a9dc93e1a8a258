/*
 * Assembles RIFF WAVE bytes in memory: the sixteen bytes of a PCM format chunk's data, and a whole
 * file laid out from a list of chunks.
 */
#include "tests/support/riff_wave.h"

#include "tests/support/byte_writer.h"

namespace testing_support {

std::vector<unsigned char> pcmFormatChunk(unsigned channels, unsigned rate) {
    Bytes data;
    appendU16(data, 1);  // PCM
    appendU16(data, static_cast<std::uint16_t>(channels));
    appendU32(data, rate);
    appendU32(data, rate * channels * 2);
    appendU16(data, static_cast<std::uint16_t>(channels * 2));
    appendU16(data, 16);
    return data;
}

std::vector<unsigned char> riffWave(const std::vector<RiffChunk>& chunks) {
    Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const RiffChunk& chunk : chunks) {
        file.insert(file.end(), chunk.id.begin(), chunk.id.end());
        // A claimed size changes the header alone; data and padding follow the real length.
        appendU32(file, chunk.claimedSize.value_or(static_cast<std::uint32_t>(chunk.data.size())));
        appendBytes(file, chunk.data);
        if (chunk.data.size() % 2 != 0)
            file.push_back(0);
    }
    // The size leaves out the first eight bytes, and is known only once every chunk is in.
    overwriteU32(file, 4, static_cast<std::uint32_t>(file.size() - 8));
    return file;
}

}  // namespace testing_support

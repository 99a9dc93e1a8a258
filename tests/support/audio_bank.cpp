/*
 * Lays out bank bytes in two layers: writeAudioBank puts finished entries at fixed offsets, and
 * the sample and streamed writers fill in entries and hand them to it. A sample entry holds a byte
 * count and a file offset as integers, while a streamed entry holds seconds as float bits in its
 * start and size fields. Table order follows the order of the input.
 */
#include "tests/support/audio_bank.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace testing_support {

namespace {

constexpr std::size_t kEntrySize = 164;

void putU16(unsigned char* at, std::uint32_t v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}

void putU32(unsigned char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

std::array<unsigned char, 18> pcmFormat(int channels, std::uint32_t rate, int bits, int tag) {
    // Bytes 16 and 17 are not written below, so the trailing extra-size field stays 0.
    std::array<unsigned char, 18> f{};
    // Bytes per frame across the channels: 2 channels of 16 bits give 4, and 44100 Hz then gives
    // 176400 bytes per second.
    const std::uint32_t align = static_cast<std::uint32_t>(channels * bits / 8);
    putU16(&f[0], static_cast<std::uint32_t>(tag));
    putU16(&f[2], static_cast<std::uint32_t>(channels));
    putU32(&f[4], rate);
    putU32(&f[8], rate * align);
    putU16(&f[12], align);
    putU16(&f[14], static_cast<std::uint32_t>(bits));
    return f;
}

std::uint32_t floatBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

std::vector<unsigned char> writeAudioBank(const std::vector<AudioBankEntry>& entries,
                                          const std::vector<unsigned char>& data) {
    // The vector starts zeroed, so the gaps between the fields set below read as 0.
    std::vector<unsigned char> out(4 + kEntrySize * entries.size());
    putU32(&out[0], static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        unsigned char* e = &out[4 + kEntrySize * i];
        const auto& entry = entries[i];
        putU32(e, entry.size);
        std::memcpy(e + 8, entry.format.data(), entry.format.size());
        putU32(e + 136, entry.dataOffset);
        putU32(e + 144, entry.start);
        // The name field closes the entry (148 + 16 = 164). A longer name is cut, and one of
        // exactly 16 bytes gets no terminator.
        std::memcpy(e + 148, entry.name.data(), std::min<std::size_t>(entry.name.size(), 16));
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<unsigned char> writeSampleBank(const std::vector<BankSound>& sounds) {
    std::vector<AudioBankEntry> entries;
    std::vector<unsigned char> data;
    // Offsets count from the start of the file, so the table's size is needed before the first
    // entry is made: two sounds put the first sample at byte 332.
    const std::size_t tableEnd = 4 + kEntrySize * sounds.size();
    for (const auto& sound : sounds) {
        AudioBankEntry entry;
        entry.name = sound.name;
        entry.format = pcmFormat(sound.channels, sound.rate, 16);
        entry.size = static_cast<std::uint32_t>(sound.samples.size() * 2);
        entry.dataOffset = static_cast<std::uint32_t>(tableEnd + data.size());
        for (std::int16_t s : sound.samples) {
            // Low byte first: -2 becomes FE FF.
            data.push_back(static_cast<unsigned char>(s & 0xFF));
            data.push_back(static_cast<unsigned char>((s >> 8) & 0xFF));
        }
        entries.push_back(entry);
    }
    return writeAudioBank(entries, data);
}

std::vector<unsigned char> writeStreamedBank(const std::vector<StreamedSong>& songs) {
    std::vector<AudioBankEntry> entries;
    for (const StreamedSong& song : songs) {
        AudioBankEntry entry;
        entry.name = song.name;
        entry.format = pcmFormat(2, 44100, 16);
        entry.start = floatBits(song.start);
        entry.size = floatBits(song.length);
        entries.push_back(entry);
    }
    return writeAudioBank(entries);
}

std::string writeBankSounds(const std::vector<std::pair<std::string, std::string>>& sounds) {
    std::string text;
    for (const auto& [name, sample] : sounds)
        text += "[BeginSS]\nName " + name + "\nSample " + sample + "\n[EndSS]\n";
    return text;
}

std::vector<std::int16_t> toneSamples(double frequency, double seconds, std::uint32_t rate) {
    // The cast drops a fraction of a sample: 0.0001 s at 22050 Hz is 2.2, so 2 samples.
    const auto count = static_cast<std::size_t>(seconds * rate);
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(8192 * std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate));
    return samples;
}

}  // namespace testing_support

/*
 * Decodes a bank's directory into samples or stream entries, and its text files into name maps.
 * parseAudioBank checks that the directory fits, then walks its fixed-size entries; the streamed
 * flag decides whether an entry yields only times or has its PCM data copied out of the same
 * bytes. The two text parsers share forEachKeyLine, which passes each line to a callback as key
 * and value; they gather values after a begin marker and store the pair at the end marker.
 */
#include "gamedata/audio_bank.h"

#include "core/byte_reader.h"
#include "core/text.h"

#include <bit>
#include <cstring>

namespace assets {

namespace {

// Each directory entry is 164 bytes after the 4-byte count; the format is a WAVEFORMATEX
// record at entry offset 8, and the data offset, start and name sit at its end.
constexpr unsigned long long kEntrySize = 164;
constexpr unsigned long long kHeaderSize = 4;
// Counted from the entry's start: data offset at 136, four skipped bytes, start at 144, name at
// 148, which ends at 164.
constexpr unsigned long long kDataOffsetField = 136;
constexpr unsigned long long kFormatSize = 18;
constexpr unsigned long long kNameSize = 16;
constexpr std::uint16_t kPcmTag = 1;

// Splits at line feeds and gives each line's lower-cased key (its first word) and the rest.
template <typename Fn>
void forEachKeyLine(const std::string& text, bool dropComments, Fn fn) {
    for (std::string line : core::splitLines(text)) {
        if (dropComments) {
            const auto semicolon = line.find(';');
            if (semicolon != std::string::npos)
                line.erase(semicolon);
        }
        const auto [word, rest] = core::splitFirstWord(line);
        fn(core::toLower(std::string(word)), std::string(rest));
    }
}

}  // namespace

const AudioSample* AudioBank::find(const std::string& name) const {
    // Streams are not searched, so a streamed bank gives null for every name.
    for (const auto& sample : samples)
        if (core::equalsIgnoringCase(sample.name, name))
            return &sample;
    return nullptr;
}

AudioBank parseAudioBank(const std::vector<unsigned char>& bytes, bool streamed, const std::string& name) {
    core::ByteReader reader(bytes, name);
    const unsigned long long count = reader.u32();
    // In 64 bits, so a huge count cannot wrap past the size check.
    const unsigned long long tableEnd = kHeaderSize + kEntrySize * count;
    if (count == 0 || bytes.size() < tableEnd)
        reader.fail("not an audio bank");

    AudioBank bank;
    for (unsigned long long i = 0; i < count; ++i) {
        const unsigned long long entry = kHeaderSize + kEntrySize * i;
        reader.seek(entry);
        // A byte count in a sample bank but a length in seconds in a streamed one, so the raw bits
        // are kept until the kind is known.
        const std::uint32_t size = reader.u32();
        reader.skip(4);
        const std::vector<unsigned char> format = reader.bytes(kFormatSize);
        reader.seek(entry + kDataOffsetField);
        const unsigned long long dataOffset = reader.u32();
        reader.skip(4);
        const std::uint32_t start = reader.u32();
        const std::string entryName = reader.fixedString(kNameSize);

        if (streamed) {
            // Entries of WMA-coded banks store whole seconds as integers; the others store floats.
            const bool wholeSeconds = std::memcmp(format.data(), "wmax", 4) == 0;
            AudioStreamEntry stream;
            stream.name = entryName;
            // The same 32 bits are either converted or reinterpreted: integer 90 becomes 90.0, and
            // so does the float pattern 0x42B40000.
            stream.start = wholeSeconds ? static_cast<float>(start) : std::bit_cast<float>(start);
            stream.length = wholeSeconds ? static_cast<float>(size) : std::bit_cast<float>(size);
            bank.streams.push_back(stream);
            continue;
        }

        // Reads low byte first: the bytes 44 AC give 0xAC44, or 44100.
        const auto u16At = [&](std::size_t at) { return std::uint16_t(format[at] | (format[at + 1] << 8)); };
        const std::uint16_t tag = u16At(0);
        const std::uint16_t channels = u16At(2);
        const std::uint32_t rate = std::uint32_t(u16At(4)) | (std::uint32_t(u16At(6)) << 16);
        const std::uint16_t bits = u16At(14);
        if (tag != kPcmTag || (channels != 1 && channels != 2) || bits != 16)
            reader.fail("sample " + entryName + " is not 16-bit PCM in one or two channels");
        // The data must start after the directory and end within the bytes. dataOffset is 64 bits
        // wide, so adding size cannot wrap.
        if (dataOffset < tableEnd || dataOffset + size > bytes.size())
            reader.fail("sample " + entryName + " out of range");

        AudioSample sample;
        sample.name = entryName;
        sample.rate = rate;
        sample.channels = channels;
        // Counts values over both channels together; an odd last byte is dropped, so size 7 gives
        // 3.
        sample.samples.resize(size / 2);
        const unsigned char* data = bytes.data() + dataOffset;
        // Joining the bytes by hand gives the same result on any host byte order; FF FF becomes
        // 65535 and then -1.
        for (std::size_t k = 0; k < sample.samples.size(); ++k)
            sample.samples[k] = static_cast<std::int16_t>(data[2 * k] | (data[2 * k + 1] << 8));
        bank.samples.push_back(std::move(sample));
    }
    return bank;
}

std::map<std::string, std::string> parseBankSounds(const std::string& text) {
    std::map<std::string, std::string> sounds;
    std::string name, sample;
    forEachKeyLine(text, true, [&](const std::string& key, const std::string& rawValue) {
        const std::string value = core::toLower(rawValue);
        if (key == "[beginss]") {
            // Clearing both keeps a block that lacks a line from taking the previous block's
            // value.
            name.clear();
            sample.clear();
        } else if (key == "name") {
            name = value;
        } else if (key == "sample") {
            sample = value;
        } else if (key == "[endss]" && !name.empty()) {
            // A block without a name is skipped, one without a sample maps to an empty string, and
            // a repeated name takes the later sample.
            sounds[name] = sample;
        }
    });
    return sounds;
}

std::map<std::string, std::string> parseBankTitles(const std::string& text) {
    std::map<std::string, std::string> titles;
    std::string name, title;
    // Semicolons are not cut here, so a title that contains one stays whole.
    forEachKeyLine(text, false, [&](const std::string& key, const std::string& value) {
        if (key == "[beginss]") {
            name.clear();
            title.clear();
        } else if (key == "name") {
            name = core::toLower(value);
        } else if (key == "displayname") {
            // The length test keeps a lone quote mark from counting as both the opening and the
            // closing one.
            const bool quoted = value.size() > 1 && value.front() == '"' && value.back() == '"';
            title = quoted ? value.substr(1, value.size() - 2) : value;
        } else if (key == "[endss]" && !name.empty() && !title.empty()) {
            // Unlike in parseBankSounds, an empty value drops the entry, so no stored title is
            // empty.
            titles[name] = title;
        }
    });
    return titles;
}

}  // namespace assets

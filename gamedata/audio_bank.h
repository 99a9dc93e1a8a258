// The game's sound banks under "audio": the ".dat" directory of a sample bank (16-bit sounds)
// or of a streamed bank (entries within one ".dsb" stream file), and the two kinds of ".cfg"
// text beside them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assets {

struct AudioSample {
    std::string name;
    std::uint32_t rate = 0;
    int channels = 1;
    std::vector<std::int16_t> samples;  // interleaved
};

struct AudioStreamEntry {
    std::string name;
    float start = 0;   // seconds into the bank's stream file
    float length = 0;  // seconds
};

struct AudioBank {
    std::vector<AudioSample> samples;
    std::vector<AudioStreamEntry> streams;

    // The first sample whose name matches ignoring ASCII case, or null.
    const AudioSample* find(const std::string& name) const;
};

// Reads a bank's ".dat"; `name` (the ".dat" path) names the reader in errors.
AudioBank parseAudioBank(const std::vector<unsigned char>& bytes, bool streamed, const std::string& name);
// A sample bank's ".cfg": sound name to sample name, both lower case.
std::map<std::string, std::string> parseBankSounds(const std::string& text);
// The soundtrack bank's ".cfg": entry name (lower case) to display title (as written).
std::map<std::string, std::string> parseBankTitles(const std::string& text);

}  // namespace assets

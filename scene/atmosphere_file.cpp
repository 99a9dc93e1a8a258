/*
 * Reads atmosphere texts into a table of lower-case keys and their words, and builds a view's
 * lighting from it. The constructor does all the parsing; afterwards the lookups only read the
 * table and turn words into numbers when asked. viewAtmosphere draws on those lookups for the
 * light colours, directions and fog, so a missing key ends in a default and not in an error.
 */
#include "scene/atmosphere_file.h"

#include <cmath>
#include <cstdlib>

#include "core/text.h"

namespace assets {

namespace {

// The newline is left out because lines are split before words; '\r' is included, so files with
// Windows line ends read the same.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A word's leading number as the C runtime reads it; no number gives 0.
float readNumber(const std::string& word) { return std::strtof(word.c_str(), nullptr); }

}  // namespace

AtmosphereFile::AtmosphereFile(const std::string& text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> words;
        std::size_t i = start;
        while (i < end) {
            while (i < end && isSpace(text[i])) ++i;
            const std::size_t from = i;
            while (i < end && !isSpace(text[i])) ++i;
            if (i > from) words.emplace_back(text, from, i - from);
        }
        // Advanced before the skip below, or a blank line or comment would be read again without
        // end.
        start = end + 1;
        // Comments and section heads; sections carry no meaning, all keys share one table.
        if (words.empty() || words[0][0] == ';' || words[0][0] == '[') continue;
        std::string key = core::toLower(words[0]);
        words.erase(words.begin());
        // A key that appears twice keeps its last line. A key without words is stored with an
        // empty list, so has finds it while number gives the fallback.
        entries_[std::move(key)] = std::move(words);
    }
}

const std::vector<std::string>* AtmosphereFile::find(const std::string& key) const {
    const auto it = entries_.find(core::toLower(key));
    return it == entries_.end() ? nullptr : &it->second;
}

bool AtmosphereFile::has(const std::string& key) const { return find(key) != nullptr; }

std::string AtmosphereFile::word(const std::string& key) const {
    const auto* words = find(key);
    return words && !words->empty() ? (*words)[0] : std::string();
}

float AtmosphereFile::number(const std::string& key, float fallback) const {
    const auto* words = find(key);
    return words && !words->empty() ? readNumber((*words)[0]) : fallback;
}

void AtmosphereFile::colour(const std::string& key, float* rgb) const {
    const auto* words = find(key);
    if (!words || words->empty()) return;
    const auto& w = *words;
    rgb[0] = readNumber(w[0]) / 255.0f;
    // A single word makes a grey: "128" gives about 0.502 in all three channels.
    rgb[1] = readNumber(w[w.size() >= 2 ? 1 : 0]) / 255.0f;
    rgb[2] = readNumber(w[w.size() >= 3 ? 2 : 0]) / 255.0f;
}

bool AtmosphereFile::angles(const std::string& key, float& first, float& second) const {
    const auto* words = find(key);
    if (!words || words->size() < 2) return false;
    first = readNumber((*words)[0]);
    second = readNumber((*words)[1]);
    return true;
}

}  // namespace assets

namespace scene {

namespace {

// 255/511: a stored 255 lights at about one half, leaving the shaders headroom to double it.
constexpr float kLightScale = 0.49902153f;
// The game turns degrees into radians with 3.1415 / 180.
constexpr float kDegrees = 0.017452778f;
constexpr float kNoFogBeyond = 1e30f;

// When the key is absent, the value already in rgb is what gets scaled.
void scaled(const assets::AtmosphereFile& file, const std::string& key, std::array<float, 3>& rgb) {
    file.colour(key, rgb.data());
    for (float& c : rgb) c *= kLightScale;
}

std::array<float, 3> direction(const assets::AtmosphereFile& file, const std::string& key) {
    // These defaults point straight down, (0, -1, 0). Elevation 45 with azimuth 0 gives about (0,
    // -0.707, 0.707).
    float elevation = 90, azimuth = 0;
    file.angles(key, elevation, azimuth);
    const float e = elevation * kDegrees, a = azimuth * kDegrees;
    return {std::sin(a) * std::cos(e), -std::sin(e), std::cos(a) * std::cos(e)};
}

}  // namespace

gfx::Atmosphere viewAtmosphere(const assets::AtmosphereFile& file) {
    gfx::Atmosphere out;
    scaled(file, "AmbientColour", out.ambient);
    scaled(file, "LightColour1", out.colour1);
    out.direction1 = direction(file, "LightDirection1");
    scaled(file, "LightColour2", out.colour2);
    out.direction2 = direction(file, "LightDirection2");
    scaled(file, "LightColour3", out.colour3);
    out.direction3 = direction(file, "LightDirection3");
    out.altColour1 = out.colour1;
    out.altColour2 = out.colour2;
    // The fog colour is read without kLightScale, unlike the lights.
    file.colour("FogColourFront", out.fogColour.data());
    const float far = file.number("FogFar", 0);
    // A fog distance of 1000 gives 0.0005. A missing, zero or huge distance turns the fog off, and
    // the test also avoids dividing by zero.
    out.fogDensity = far > 0 && far < kNoFogBeyond ? 0.5f / far : 0;
    return out;
}

}  // namespace scene

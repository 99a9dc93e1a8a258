// The player's options: the record the whole program reads, the text of "settings.toml" that
// holds it, and the decoders of the game's own settings records that the first run imports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// Built-in defaults are the member initialisers; floats stay within 0 to 1, `reflections`
// within 0 to 3, `width` and `height` within 0 to 16384.
struct Options {
    float music = 0.9f;
    float sfx = 0.75f;
    float speech = 1.0f;
    std::vector<std::string> soundtracksOff = {};  // music-bank track names left out of the playlist
    bool autoGears = true;
    bool trackMap = true;
    bool kph = false;
    bool driverAids = true;
    std::int32_t aiDifficulty = 0;  // 0 normal, 1 hard
    float steeringSensitivity = 0.5f;
    float brightness = 0.5f;
    float trackDetail = 0.75f;
    bool shadows = true;
    std::int32_t reflections = 2;  // 0 off, 1 low, 2 medium, 3 high
    bool motionBlur = true;
    bool lightFlares = true;
    bool depthOfField = true;
    std::int32_t width = 0;  // 0 (either size): 1280 x 720
    std::int32_t height = 0;
    bool fullscreen = false;  // at the desktop's resolution
    bool widescreen = true;
    bool useWheel = false;
    bool speedDependentSteering = true;
    bool forceFeedback = true;
    float forceFeedbackStrength = 0.5f;
    std::string language = {};  // an id of "languages.toml"; empty: the game's own
    std::string profile = {};   // the profile progress is read from; empty: the only one
    std::string controlsPreset = "classic";
    std::string voiceInput = "none";
    std::string voiceOutput = "none";

    bool operator==(const Options&) const = default;
};

// The options of a "settings.toml" text over a copy of `defaults`: missing keys keep the
// default, values of another type are ignored, values out of range are clamped. Throws
// core::ParseError (naming sourceName and the line) only when the text is not TOML.
Options parseOptions(const std::string& text, const std::string& sourceName, const Options& defaults);

// The whole text of "settings.toml", with its comments; LF line ends.
std::string writeOptions(const Options& options);

// Applies the game's graphics file "reg.cf1" (76 bytes, version and sum checked); false, the
// options unchanged, when it is not one.
bool applyGameGraphics(const std::vector<unsigned char>& bytes, Options& options);

// Applies a profile's section "settings.dat" (at least 781 bytes); false, the options
// unchanged, when it is shorter.
bool applyGameSettings(const std::vector<unsigned char>& bytes, Options& options);

}  // namespace game

// The player's options: the plain record the whole program reads, from the front end's pages to
// the race. Reading and writing "settings.toml" lives with the front end (menus/options.h).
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

}  // namespace game

// The game's ".atm" atmosphere texts, one key and its words a line, and the view lighting a
// scene takes from them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/gfx_device.h"

namespace assets {

class AtmosphereFile {
public:
    // Parses the whole text of one file; never fails.
    explicit AtmosphereFile(const std::string& text);

    // The key's words, or null when absent; keys are matched ignoring ASCII case.
    const std::vector<std::string>* find(const std::string& key) const;
    bool has(const std::string& key) const;
    // The first word, or "" when the key is absent or has no words.
    std::string word(const std::string& key) const;
    // The first word's leading number, or the fallback when the key is absent or has no words.
    float number(const std::string& key, float fallback) const;
    // Words 1 to 3 / 255 into rgb; a missing green or blue repeats the first word. Writes nothing
    // when the key is absent or has no words.
    void colour(const std::string& key, float* rgb) const;
    // The first two words as numbers, when there are two; otherwise nothing is written.
    bool angles(const std::string& key, float& first, float& second) const;

private:
    std::map<std::string, std::vector<std::string>> entries_;
};

}  // namespace assets

namespace scene {

// A view's ambient light, three directional lights and fog from an atmosphere.
gfx::Atmosphere viewAtmosphere(const assets::AtmosphereFile& atmosphere);

}  // namespace scene

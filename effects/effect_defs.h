// The game's effect definition texts ("effectsdefs_com.txt", one file per weather set, and a
// mod's "effects" folder): every particle and screen effect of a race by name, and the small
// per-track tables of the program's own configuration.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace assets {

// One definition between [BEGINEFFECT] and [ENDEFFECT]; a plain value every effect copies.
struct EffectDef {
    std::string name;
    std::string className = "SMOKE";
    std::string material = "smoke_tarmac";
    std::int32_t numPoints = 50;
    std::int32_t numTextures = 1;
    float colourStart[4] = {128, 128, 128, 35};
    float colourEnd[4] = {128, 128, 128, 0};
    float colourVary[4] = {10, 10, 10, 0};
    float brightnessRange = 0.25f;
    float emitInterval = 0.1f;
    float ageRange = 0;
    float startSize = 20;
    float growthRate = 5;
    float gravity = 0;
    float followFrac = 0;
    float followFade = 1;
    float rotationRate = 0.3f;
    float fadeInTime = 0.2f;
    float initialTemp = 0.7f;
    float coolingRate = 0.02f;
    float windResistance = 0.95f;
    float emitDirection[3] = {0, 1, 0};
    float emitSpeed = 10;
    float speedRange = 3;
    float randomDrift = 24;
    float triggerLevel = 0.6f;
    float minAmount = 0;
    float lifetime = 0;
    float lodOffMul = 1000000;
    float bounciness = 0.3f;
    float maxVisSize = 0.1f;
    std::vector<std::pair<std::string, std::int32_t>> sounds;  // sound name and count
    float soundVolume = 0.5f;
    float soundRolloff = 0.001f;
    float soundMinDist = 1;
    float soundPitchMul = 1;
    float soundTriggerLevel = 0.3f;
    float soundMinVol = 0;
    float soundDoppler = 0;
    bool soundTrigger = true;
    // Every key's value words as written, under the upper-cased key.
    std::map<std::string, std::vector<std::string>> values;

    // Value word `index` of `key` (given upper-case) as a number; `fallback` when absent.
    float number(const std::string& key, std::size_t index, float fallback) const;
};

struct EffectDefs {
    // The effect detail the set was loaded with; 0 leaves every count as written.
    float detail = 0;
    std::map<std::string, EffectDef> definitions;  // by lower-cased name

    // Adds the definitions of one whole text; `source` names it in messages.
    void add(const std::string& text, const std::string& source);
    // The definition of that name ignoring ASCII case, or null.
    const EffectDef* find(const std::string& name) const;
};

// A TOML text of "<track>" = "<value>" lines, keys lower-cased.
std::map<std::string, std::string> parseByTrack(const std::string& text, const std::string& source);
// The named file of every configuration layer's "config/" merged, later layers winning. A layer's
// file that cannot be read is logged with its line and fault (once, core::logConfigFault) and
// left out.
std::map<std::string, std::string> readByTrack(const std::string& name);

}  // namespace assets

namespace scene {

// A race's effect definitions: the common file, the weather set's file, then the mods'.
assets::EffectDefs loadEffectDefs(const std::string& gameFolder, const std::string& effectsName,
                                  float detail);

}  // namespace scene

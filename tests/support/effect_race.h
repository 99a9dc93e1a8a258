// A race's effect scene on disk for tests and benchmarks: the small track and the small car in
// one game folder, with a "scripts.dat" that holds the car's definitions, the surface effects file
// and the effect definition texts.
#pragma once

#include "tests/support/effect_defs_text.h"
#include "tests/support/small_car.h"
#include "tests/support/small_track.h"

#include <map>
#include <string>
#include <vector>

namespace testing_support {

class TempDir;

struct EffectRace {
    SmallTrack track = makeSmallTrack();
    SmallCar car = makeSmallCar();
    // Lines added after the car's own "cardefs.txt" ("[NeonColour] 255 0 0", ...).
    std::string extraCarDefs;
    // Names of small white textures added to "textures.dat" as "textures\<name>.ddt", for the
    // textures that effects, decals and flares ask for by name.
    std::vector<std::string> effectTextures;
    // "surfaceeffects.txt"; left out when empty.
    std::string surfaceEffects;
    // "effectsdefs_com.txt", and "effectsdefs_<set>.txt" by set name.
    std::vector<EffectText> common;
    std::map<std::string, std::vector<EffectText>> sets;
};

// Writes the race's files into the folder; the shared archives of the track and the car are
// merged, so both find their textures and meshes.
void writeEffectRace(const TempDir& gameFolder, const EffectRace& race);

}  // namespace testing_support

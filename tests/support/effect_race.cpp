/*
 * Writes a car and a track into one game folder, then the scripts that tie effects to them. The
 * car's shared archive entries are first merged into a copy of the track, so the track's archives,
 * written after the car's, hold the entries of both.
 */
#include "tests/support/effect_race.h"

#include "tests/support/dat_writer.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/effect_game.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

void writeEffectRace(const TempDir& gameFolder, const EffectRace& race) {
    writeSmallCar(gameFolder, race.car);
    SmallTrack track = race.track;
    // emplace keeps the track's entry where both have one of the same name.
    for (const auto& [archive, entries] : race.car.gameArchives)
        for (const auto& [name, bytes] : entries)
            track.gameArchives[archive].emplace(name, bytes);
    // Assignment, unlike the merge above, replaces an entry that already has this name.
    for (const std::string& name : race.effectTextures)
        track.gameArchives["textures.dat"]["textures\\" + name + ".ddt"] =
            writeDdt(solidTexture(4, 4, {255, 255, 255, 255}));
    writeSmallTrack(gameFolder, track);

    DatWriter scripts;
    // The two texts are joined as they are, so the car's must end its last line for the extra
    // lines to stand alone.
    scripts.stored("cardefs.txt", race.car.carDefs + race.extraCarDefs);
    if (!race.surfaceEffects.empty())
        scripts.stored("surfaceeffects.txt", race.surfaceEffects);
    scripts.stored("effectsdefs_com.txt", effectDefsText(race.common));
    for (const auto& [set, definitions] : race.sets)
        scripts.stored("effectsdefs_" + set + ".txt", effectDefsText(definitions));
    scripts.write(gameFolder, "scripts.dat");
}

}  // namespace testing_support

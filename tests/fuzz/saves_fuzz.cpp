// The game's save files: the profile's save container, its arcade progress section, the
// profile name file and the lap records.
#include "tests/fuzz/fuzz_target.h"

#include "gamedata/arcade_save.h"
#include "gamedata/lap_records.h"
#include "gamedata/profile_name.h"
#include "gamedata/save_set.h"
#include "tests/support/arcade_unlock_section.h"
#include "tests/support/lap_records_file.h"
#include "tests/support/profile_name_file.h"
#include "tests/support/save_container.h"

namespace fuzzing {

std::vector<Reader> makeReaders() {
    using namespace testing_support;
    ArcadeUnlockFixture flags;
    flags.raceFlags.assign(20, 0);
    flags.raceFlags[0] = 1;
    flags.carFlags[3] = 1;
    flags.challengeShown = 1;
    const Bytes arcade = arcadeUnlockSection(flags);
    return {
        {"save container",
         [](const Bytes& input) { refusing([&] { assets::parseSaveSet(input); }); },
         made({saveContainer({{"ArcadeUnlock.sav", arcade}, {"Options.sav", {1, 2, 3, 4}}}), saveContainer({})})},
        {"arcade progress",
         [](const Bytes& input) {
             refusing([&] {
                 const auto save = assets::parseArcadeSave(input);
                 assets::writeArcadeSave(save);
             });
         },
         made({arcade})},
        {"profile name",
         [](const Bytes& input) { refusing([&] { assets::parseProfileName(input); }); },
         made({profileNameFile(u"Player One"), profileNameFile(u"Zo\u00EB", false)})},
        {"lap records",
         [](const Bytes& input) {
             refusing([&] {
                 Bytes records = input;
                 assets::parseHighScores(records);
                 assets::putHighScore(records, 1, "Ann", 61.25f, 4);
             });
         },
         made({lapRecordsFile({{u"Ann", 61.25f, 4}, {u"ABCDEFGHIJKLMNOP", 1.5f, 0}, {u"", 300.0f, 0}}),
          assets::emptyHighScores({"docks_r1", "hills_p1"})})},
    };
}

}  // namespace fuzzing

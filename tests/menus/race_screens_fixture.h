// What the tests of the arcade and custom race screens share: the race game (its car "Racer"
// with dynamics, parts, crews and definitions in "scripts.dat"), the arcade files added to its
// "scripts.dat", empty archives for the menus' 3D views, a track "Harbour" holding only its route
// list, and a program folder whose "config/" the test fills, all in one folder.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/layers.h"
#include "gamedata/track_definition.h"
#include "tests/support/dat_writer.h"
#include "tests/support/menu_screen_fixture.h"
#include "tests/support/race_game.h"
#include "tests/support/track_definition.h"

namespace race_screens_testing {

class RaceScreensTest : public menu_testing::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        core::setLayers({(dir.path() / "program").string(), {}});
    }

    // A program configuration file.
    void config(const std::string& name, const std::string& text) { dir.write("program/config/" + name, text); }
    // A text file of "scripts.dat" beside the race game's.
    void script(const std::string& name, const std::string& text) {
        race.scripts[name] = std::vector<unsigned char>(text.begin(), text.end());
    }
    // The routes of the track "Harbour", each named with ".wld" in its definition.
    void harbourRoutes(const std::vector<std::string>& routes) {
        assets::TrackDefinition tdf;
        tdf.name = "Harbour";
        for (const std::string& route : routes)
            tdf.routes.push_back({route + ".wld", {}});
        harbour = testing_support::writeTdf(tdf);
    }

    // Writes every archive; the layouts and "scripts.dat" entries must be given before.
    std::string writeGame() {
        testing_support::writeRaceGame(dir, race);
        for (const char* archive : {"cartextures.dat", "models.dat"})
            testing_support::DatWriter().write(dir, archive);
        if (!harbour.empty())
            testing_support::DatWriter().stored("harbour.tdf", harbour).write(dir, "tracks/harbour.dat");
        settings.gameFolder = game.write(dir).string();
        return settings.gameFolder;
    }

    testing_support::RaceGame race = testing_support::makeRaceGame();
    std::vector<unsigned char> harbour;
    std::vector<std::string> lines = menu_testing::numberedLines(2000);
};

}  // namespace race_screens_testing

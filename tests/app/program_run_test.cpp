// The program as a player starts it on a small game: start-up runs into the front end, the main
// loop shows the first window, and closing the window shuts everything down in order.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "menus/options_file.h"
#include "tests/support/dat_writer.h"
#include "tests/support/display.h"
#include "tests/support/program_run.h"
#include "tests/support/session_game.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_registry.h"

namespace {

namespace fs = std::filesystem;

// A flow of one window, shown with one of the session game's layouts.
constexpr char kOneWindowFlow[] = R"([window.disclaimer]
ui = "hud_race_complete"
kind = "menu"
)";

// The session game with every archive and folder the game-folder check asks for.
fs::path writeRunnableGame(const testing_support::TempDir& dir) {
    const fs::path game = testing_support::writeSessionGame(dir);
    for (const char* archive : {"scripts.dat", "ui.dat", "textures.dat", "mesh.dat", "models.dat", "effects.dat",
                                "carmesh.dat", "cartextures.dat"})
        if (!fs::exists(game / archive))
            testing_support::DatWriter().write(dir, fs::relative(game / archive, dir.path()).string());
    for (const char* folder : {"cars", "tracks"})
        fs::create_directories(game / folder);
    return game;
}

// The names the small game's files do not carry (it has no career to find them in), given as a
// player with such a game gives them: in the configuration, so that start-up misses none.
std::string givenNames() {
    const auto list = [](const std::string& stem, int count) {
        std::string text = "[";
        for (int i = 0; i < count; ++i)
            text += "'" + stem + std::to_string(i) + "', ";
        return text + "]\n";
    };
    return "leader-portraits = " + list("ui_leader_given", 8) + "leader-folders = " + list("Given", 8) +
           "crew-posters = " + list("ui_flyer_given", 8) + "narration = " + list("narrGIV", 9) +
           "leader-caption = 'GIV ENS'\ngarage-scene = 'given_garage1'\n";
}

// A private copy of the program with the one-window flow (and `languages`, when given) in its
// own config/, and the names the game does not show.
fs::path copyProgram(const testing_support::TempDir& dir, const std::string& languages = {}) {
    const fs::path programFolder = dir.path() / "program";
    fs::create_directories(programFolder / "config");
    fs::copy_file(TARNVALE_PROGRAM, programFolder / "tarnvale");
    std::ofstream(programFolder / "config" / "frontend.toml") << kOneWindowFlow;
    std::ofstream(programFolder / "config" / "game-names.toml") << givenNames();
    std::ofstream(programFolder / "config" / "districts.toml") << "docks = 'Harbour Row'\n";
    std::ofstream(programFolder / "config" / "custom-race.toml") << "districts = ['docks']\n";
    // Its text lines ("L<n>") name no car, maker or country, so the numbers and lists are given
    // too: every car number the game counts is its one car, and its maker and country are listed.
    std::ofstream carTable(programFolder / "config" / "car-table.toml");
    for (int car = 1; car <= 52; ++car)
        carTable << car << " = 'Racer'\n";
    std::ofstream(programFolder / "config" / "career.toml") << "makes = ['none', 'Tarn']\ncountries = ['none', 'Vale']\n";
    if (!languages.empty())
        std::ofstream(programFolder / "config" / "languages.toml") << languages;
    return programFolder / "tarnvale";
}

// Runs the program until its first window is up, then closes the window as a user would.
testing_support::ProgramResult runUntilClosed(const fs::path& program, const fs::path& game, const fs::path& settings,
                                              const fs::path& winePrefix = {}) {
    testing_support::ProgramRun run;
    run.program = program.string();
    run.args = {"--game", game.string(), "--settings", settings.string(), "--window", "640x360"};
    run.environment = {{"SDL_AUDIO_DRIVER", "dummy"}};
    if (!winePrefix.empty())
        run.environment.emplace_back("WINEPREFIX", winePrefix.string());
    run.whileRunning = [](int pid) { testing_support::closeWindowsOf(pid); };
    return testing_support::runProgram(run);
}

TEST(ProgramRun, StartsIntoTheFrontEndAndShutsDownWhenTheWindowCloses) {
    SKIP_WITHOUT_DISPLAY();
    const testing_support::TempDir dir;
    const fs::path game = writeRunnableGame(dir);
    const std::string before = testing_support::readFileText(game / "scripts.dat");
    const fs::path program = copyProgram(dir);
    const fs::path settings = dir.path() / "user";

    const testing_support::ProgramResult result = runUntilClosed(program, game, settings);

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::is_regular_file(settings / "settings.toml"));
    const fs::path log = settings / "tarnvale.log";
    EXPECT_EQ(fs::exists(log) ? testing_support::readFileText(log) : std::string(), "");
    EXPECT_EQ(testing_support::readFileText(game / "scripts.dat"), before);
}

// Without the names in the configuration, start-up logs each one the game's files do not show,
// once, by its file and key, and the program runs on as before.
TEST(ProgramRun, NamesTheGameDoesNotShowAreLoggedOnceAtStart) {
    SKIP_WITHOUT_DISPLAY();
    const testing_support::TempDir dir;
    const fs::path game = writeRunnableGame(dir);
    const fs::path program = copyProgram(dir);
    fs::remove(program.parent_path() / "config" / "game-names.toml");
    const fs::path settings = dir.path() / "user";

    const testing_support::ProgramResult result = runUntilClosed(program, game, settings);

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string log = testing_support::readFileText(settings / "tarnvale.log");
    for (const std::string key : {"leader-portraits (crew 1)", "crew-posters (crew 8)", "narration (0)", "leader-caption",
                                  "garage-scene"}) {
        const std::string line = "error: config/game-names.toml: " + key + ": not found in the game's files: ";
        const std::size_t first = log.find(line);
        EXPECT_NE(first, std::string::npos) << key << "\n" << log;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << key << " is logged once";
    }
    EXPECT_EQ(log.find("config/frontend.toml"), std::string::npos) << "the flow's one window is in ui.dat";
    EXPECT_EQ(log.find("config/districts.toml"), std::string::npos) << "the configuration names the district";
}

// A typo in one of the lists a player edits costs that file's lines, not the start: the program
// runs into its first window, and the log names the file, the line and the fault.
TEST(ProgramRun, ATypoInAListAPlayerEditsIsLoggedByFileAndLineAndTheProgramStarts) {
    SKIP_WITHOUT_DISPLAY();
    const testing_support::TempDir dir;
    const fs::path game = writeRunnableGame(dir);
    const fs::path program = copyProgram(dir);
    const struct {
        const char* file;
        const char* text;
        const char* logged;
    } cases[] = {
        {"car-table.toml", "1 = 'Racer'\n2 = Racer\n", "config/car-table.toml line 2"},
        {"record-routes.toml", "1 = 'loop'\nloop2 = 'ring'\n",
         "config/record-routes.toml line 2: expected <slot> = \"<world>\", the slot 0 to 4095"},
        {"districts.toml", "docks = 'Harbour Row'\nquay = 4\n", "config/districts.toml line 2: expected \"<track>\""},
        // Read at start and again by the custom race.
        {"custom-race.toml", "# the districts\ndistricts = ['docks' 'quarry']\n", "config/custom-race.toml line 2"},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path config = program.parent_path() / "config" / c.file;
        const std::string shipped = testing_support::readFileText(config);
        std::ofstream(config, std::ios::binary | std::ios::trunc) << c.text;
        const fs::path settings = dir.path() / ("user" + std::to_string(run++));
        const testing_support::ProgramResult result = runUntilClosed(program, game, settings);
        std::ofstream(config, std::ios::binary | std::ios::trunc) << shipped;
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::string log = testing_support::readFileText(settings / "tarnvale.log");
        const std::size_t first = log.find(std::string("error: ") + c.logged);
        EXPECT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(c.logged, first + std::strlen("error: ") + 1), std::string::npos) << "told once\n" << log;
    }
}

// A first run of a game installed in French switches the new options to kilometres; a player's
// own options are kept, also when an interrupted save left only the former copy of the file.
TEST(ProgramRun, OnlyAFirstRunInAnotherLanguageSwitchesToKilometres) {
    SKIP_WITHOUT_DISPLAY();
    const testing_support::TempDir dir;
    const fs::path game = writeRunnableGame(dir);
    const fs::path program = copyProgram(dir, R"([[language]]
id = "english"
windows = 9
letter = "e"
text = "english.txt"

[[language]]
id = "french"
windows = 12
letter = "f"
text = "french.txt"
)");
    // The game's registry names French (12) as its language.
    const fs::path prefix = dir.path() / "wine";
    testing_support::writeWinePrefix(prefix, {{.path = "Software\\Corlan\\Drovik", .texts = {},
                                               .numbers = {{"language", 12}}}}, {});

    game::Options own;
    own.language = "french";
    own.kph = false;
    const struct {
        const char* name;
        const char* ownFile;  // where the player's options lie before the run; null: none
        bool kph;
    } cases[] = {
        {"first run", nullptr, true},
        {"the player's options", "settings.toml", false},
        {"the former copy of an interrupted save", "settings.toml.old", false},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path settings = dir.path() / ("user" + std::to_string(run++));
        if (c.ownFile) {
            ASSERT_TRUE(tarnvale::saveOptions(settings.string() + "/", own));
            fs::rename(settings / "settings.toml", settings / c.ownFile);
        }
        const testing_support::ProgramResult result = runUntilClosed(program, game, settings, prefix);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::string stored = testing_support::readFileText(settings / "settings.toml");
        EXPECT_NE(stored.find(c.kph ? "kph = true" : "kph = false"), std::string::npos) << stored;
    }
}

}  // namespace

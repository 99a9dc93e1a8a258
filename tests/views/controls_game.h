// The controls page's world in tests: a game folder whose "scripts.dat" holds a small controls
// text (a "UI" map and a "DRIVER1" map with a key pair, a stick, triggers and buttons), program
// configuration layers for "controls.toml" and "strings.toml", and a user folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/game_files.h"
#include "core/layers.h"
#include "tests/support/dat_writer.h"
#include "tests/support/temp_dir.h"

namespace controls_testing {

// One action block of the game's controls text; `lines` are its lines after the name.
inline std::string gameAction(const std::string& name, const std::string& lines) {
    return "[BeginAction]\nName " + name + "\n" + lines + "[EndAction]\n";
}

inline std::string gameActionMap(const std::string& name, const std::string& actions) {
    return "[BeginActionMap]\nName " + name + "\n" + actions + "[EndActionMap]\n";
}

// The game's "DRIVER1": steering on a key pair with the game's labels and on the left stick,
// throttle and brake on keys and triggers, nitro on a key and a button, and a look-back key that
// no row of the page shows.
inline std::string gameDriverMap() {
    return gameActionMap(
        "DRIVER1",
        gameAction("STEERING", "Type ANALOGUE\nControl KEY_LEFT 'steer left'\nControl2 KEY_RIGHT 'steer \xe9right'\n"
                               "Attack 4\nDecay 6\n") +
            gameAction("STEERING", "Type ANALOGUE\nControl GAMEPAD_LEFT_THUMB_X\n") +
            gameAction("THROTTLE", "Type ANALOGUE\nControl KEY_UP\n") +
            gameAction("THROTTLE", "Type ANALOGUE\nControl GAMEPAD_RIGHT_TRIGGER\n") +
            gameAction("BRAKE", "Type ANALOGUE\nControl KEY_DOWN\n") +
            gameAction("NITRO", "Type DIGITAL\nControl KEY_N\nOneShot\n") +
            gameAction("NITRO", "Type DIGITAL\nControl GAMEPAD_A\n") +
            gameAction("LOOK_BACK", "Type DIGITAL\nControl KEY_L\n"));
}

// Four rows: both halves of the steering, the throttle and nitro.
inline const char* const kRowsConfig = R"([[rows]]
action = "STEERING"
half = "negative"
label = "left"

[[rows]]
action = "STEERING"
half = "positive"

[[rows]]
action = "THROTTLE"
label = "Go"

[[rows]]
action = "NITRO"
half = "both"
)";

class ControlsGame : public ::testing::Test {
protected:
    void SetUp() override {
        writeGameControls(gameActionMap("UI", gameAction("SELECT", "Type DIGITAL\nControl KEY_RETURN\n")) +
                          gameDriverMap());
        std::filesystem::create_directories(dir.path() / "user");
        std::filesystem::create_directories(dir.path() / "program" / "config");
        core::setLayers(core::Layers{program(), {}});
    }
    void TearDown() override { core::setLayers({}); }

    void writeGameControls(const std::string& text) {
        testing_support::DatWriter().stored("controls_dx9_e.txt", text).write(dir, "game/scripts.dat");
        files = std::make_unique<core::GameFiles>(gameFolder());
        files->mount("scripts.dat");
    }
    // A file of the program's "config/"; the layers are set again so that cached texts go.
    void config(const std::string& name, const std::string& text) {
        dir.write("program/config/" + name, text);
        core::setLayers(core::Layers{program(), {}});
    }
    std::string program() const { return (dir.path() / "program").string(); }
    std::string gameFolder() const { return (dir.path() / "game").string(); }
    std::string userFolder() const { return (dir.path() / "user").string() + "/"; }

    testing_support::TempDir dir;
    std::unique_ptr<core::GameFiles> files;
};

}  // namespace controls_testing

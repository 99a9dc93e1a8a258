// The real program played by key presses at the X server on the playable game: one start of the
// program with a script of presses and waits, every screen told apart by its paper's colour,
// and screenshots saved into the build folder for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/png.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/playable_windows.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_keys.h"

namespace play_testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How often the key that leaves a screen is pressed at most, and how long each press is held.
inline constexpr int kLeaveAttempts = 3;
inline constexpr std::chrono::milliseconds kLeaveTime = 4000ms;

// What a script does with the program's window: waits for screens, presses keys, and saves
// screenshots. A wait that fails records the screen and stops the script.
class Player {
public:
    Player(testing_support::X11User& user, std::string shotFolder) : user_(user), shots_(std::move(shotFolder)) {}

    // Waits for the window's paper; false (and the failure noted) when it does not show.
    bool waitFor(const std::string& window, std::chrono::milliseconds limit = 20s) {
        if (!failure.empty())
            return false;
        if (user_.waitFor(testing_support::playableColour(window), limit))
            return true;
        const std::array<int, 3> seen = user_.colourAt(testing_support::kPaperProbeX, testing_support::kPaperProbeY);
        failure = window + " (the window shows " + std::to_string(seen[0]) + " " + std::to_string(seen[1]) + " " +
                  std::to_string(seen[2]) + ")";
        shot("failed-" + window);
        return false;
    }
    void press(const std::string& key, const std::vector<std::string>& with = {}) {
        if (failure.empty())
            user_.press(key, with);
    }
    void press(const std::string& key, int times) {
        for (int i = 0; i < times; ++i)
            press(key);
    }
    // Presses the key until the window's paper goes (held each time, pressed anew should the
    // program have missed it); false when it stays.
    bool leave(const std::string& window, const std::string& key) {
        if (!failure.empty())
            return false;
        for (int attempt = 0; attempt < kLeaveAttempts; ++attempt)
            if (user_.pressUntilGone(key, testing_support::playableColour(window), kLeaveTime))
                return true;
        failure = "could not leave " + window + " with " + key;
        shot("stuck-" + window);
        return false;
    }
    // Waits for the window, then leaves it with the key.
    bool pass(const std::string& window, const std::string& key, std::chrono::milliseconds limit = 20s) {
        return waitFor(window, limit) && leave(window, key);
    }
    // Holds a key for a while (driving).
    void hold(const std::vector<std::string>& keys, std::chrono::milliseconds time) {
        if (failure.empty())
            user_.hold(keys, time);
    }
    void sleep(std::chrono::milliseconds time) { user_.hold({}, time); }

    // The window's pixels, red, green and blue bytes row by row.
    std::vector<unsigned char> capture(int& width, int& height) { return user_.capture(width, height); }
    // Saves the window as "<nn>-<name>.png" in the shot folder once its menus have slid in; the
    // pixels it saved.
    std::vector<unsigned char> shot(const std::string& name, std::chrono::milliseconds settle = 600ms) {
        sleep(settle);
        int width = 0;
        int height = 0;
        const std::vector<unsigned char> rgb = user_.capture(width, height);
        if (rgb.empty())
            return rgb;
        std::vector<unsigned char> rgba;
        rgba.reserve(rgb.size() / 3 * 4);
        for (std::size_t i = 0; i < rgb.size(); i += 3)
            rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
        char number[8];
        std::snprintf(number, sizeof number, "%02d-", ++shots);
        core::writePng((fs::path(shots_) / (number + name + ".png")).string(), static_cast<unsigned>(width),
                       static_cast<unsigned>(height), rgba, 1);
        return rgb;
    }
    std::array<int, 3> colourAt(float fx, float fy) { return user_.colourAt(fx, fy); }

    std::string failure;
    int shots = 0;

private:
    testing_support::X11User& user_;
    std::string shots_;
};

// One start of the program on a game folder with a settings folder, at 640 x 360.
struct PlayRun {
    fs::path game;
    fs::path settings;
    std::string size = "640x360";
    double timeoutSeconds = 180;
};

struct PlayOutcome {
    bool played = false;
    std::string failure;
    testing_support::ProgramResult result;
};

// The folder below the build folder where a test's screenshots go, emptied first.
inline std::string shotFolder(const std::string& name) {
    const fs::path folder = fs::path(TARNVALE_SCREENSHOTS) / name;
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    return folder.string();
}

// Starts the program, runs the script once its window shows, and lets the program end (the
// script ends it; a failed wait kills it).
inline PlayOutcome playProgram(const PlayRun& run, const std::string& shots,
                               const std::function<void(Player&)>& script) {
    PlayOutcome outcome;
    testing_support::X11User user;
    if (!user.ready()) {
        outcome.failure = "no XTEST extension on the display";
        return outcome;
    }
    testing_support::ProgramRun program;
    program.program = TARNVALE_PROGRAM;
    program.args = {"--game", run.game.string(), "--settings", run.settings.string(), "--window", run.size};
    program.environment = testing_support::gpuDriverResidentEnvironment();
    program.environment.push_back({"SDL_AUDIO_DRIVER", "dummy"});
    program.timeoutSeconds = run.timeoutSeconds;
    program.whileRunning = [&](int pid) {
        if (outcome.played || !user.attach(pid))
            return;
        outcome.played = true;
        user.probe(testing_support::kPaperProbeX, testing_support::kPaperProbeY);
        Player player(user, shots);
        script(player);
        outcome.failure = player.failure;
        if (!player.failure.empty())
            kill(pid, SIGKILL);
    };
    outcome.result = testing_support::runProgram(program);
    return outcome;
}

// The error lines of the program's log (the log file holds nothing else).
inline std::vector<std::string> errorLines(const fs::path& settings) {
    std::vector<std::string> errors;
    const fs::path log = settings / "tarnvale.log";
    if (!fs::exists(log))
        return errors;
    std::string line;
    for (const char c : testing_support::readFileText(log)) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty())
            errors.push_back(line);
        line.clear();
    }
    return errors;
}

}  // namespace play_testing

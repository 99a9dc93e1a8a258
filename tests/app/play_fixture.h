// The real program played by key presses at the X server on the playable game: one start of the
// program with a script of presses and waits, every screen told apart by its paper's colour,
// and screenshots saved into the build folder for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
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
// A tap: held for several frames, but shorter than a menu's first repeat (a quarter second).
inline constexpr std::chrono::milliseconds kTapTime = 170ms;

// A screenshot: red, green and blue bytes row by row.
struct Frame {
    std::vector<unsigned char> rgb;
    int width = 0;
    int height = 0;

    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // How many pixels of the box (fractions of the frame, left, top, right, bottom) pass `test`.
    int count(float x0, float y0, float x1, float y1, const std::function<bool(const std::array<int, 3>&)>& test) const {
        int n = 0;
        for (int y = static_cast<int>(y0 * static_cast<float>(height)); y < static_cast<int>(y1 * static_cast<float>(height)); ++y)
            for (int x = static_cast<int>(x0 * static_cast<float>(width)); x < static_cast<int>(x1 * static_cast<float>(width)); ++x)
                if (test(at(x, y)))
                    ++n;
        return n;
    }
    // How many pixels of the box differ from the same pixels of another frame of its size; -1
    // for frames of two sizes.
    int differences(const Frame& other, float x0, float y0, float x1, float y1) const {
        if (other.width != width || other.height != height)
            return -1;
        int n = 0;
        for (int y = static_cast<int>(y0 * static_cast<float>(height)); y < static_cast<int>(y1 * static_cast<float>(height)); ++y)
            for (int x = static_cast<int>(x0 * static_cast<float>(width)); x < static_cast<int>(x1 * static_cast<float>(width)); ++x)
                if (at(x, y) != other.at(x, y))
                    ++n;
        return n;
    }
};

// Pixels the letter font draws: white.
inline bool letterPixel(const std::array<int, 3>& c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; }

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
    // Waits until one of the windows shows; its name, or empty (and the failure noted).
    std::string waitForAny(const std::vector<std::string>& windows, std::chrono::milliseconds limit = 20s) {
        if (!failure.empty())
            return {};
        const auto end = std::chrono::steady_clock::now() + limit;
        std::array<int, 3> seen{};
        do {
            seen = user_.colourAt(testing_support::kPaperProbeX, testing_support::kPaperProbeY);
            for (const std::string& window : windows)
                if (near(seen, testing_support::playableColour(window)))
                    return window;
            user_.hold({}, 50ms);
        } while (std::chrono::steady_clock::now() < end);
        failure = "none of " + windows.front() + "... (the window shows " + std::to_string(seen[0]) + " " +
                  std::to_string(seen[1]) + " " + std::to_string(seen[2]) + ")";
        shot("failed-" + windows.front());
        return {};
    }
    // Whether the window's paper shows now.
    bool showing(const std::string& window) {
        return near(user_.colourAt(testing_support::kPaperProbeX, testing_support::kPaperProbeY),
                    testing_support::playableColour(window));
    }
    void press(const std::string& key, const std::vector<std::string>& with = {}) {
        if (failure.empty())
            user_.press(key, with);
    }
    // Presses a key shorter than the menus' first repeat, `times` times: one step each.
    void tap(const std::string& key, int times = 1) {
        for (int i = 0; i < times && failure.empty(); ++i)
            user_.hold({key}, kTapTime);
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
    // Leaves the window by taps of the key (a tap again after three seconds should the program
    // have missed it), so that the key is up before the next window could take it.
    bool leaveByTap(const std::string& window, const std::string& key) {
        for (int attempt = 0; attempt < kLeaveAttempts && failure.empty(); ++attempt) {
            tap(key);
            for (int wait = 0; wait < 30; ++wait) {
                if (!showing(window))
                    return true;
                sleep(100ms);
            }
        }
        if (failure.empty()) {
            failure = "could not leave " + window + " with " + key;
            shot("stuck-" + window);
        }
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

    // Saves the window as "<nn>-<name>.png" in the shot folder once its menus have slid in; the
    // pixels it saved.
    Frame shot(const std::string& name, std::chrono::milliseconds settle = 600ms) {
        sleep(settle);
        Frame frame;
        frame.rgb = user_.capture(frame.width, frame.height);
        const std::vector<unsigned char>& rgb = frame.rgb;
        const int width = frame.width;
        const int height = frame.height;
        if (rgb.empty())
            return frame;
        std::vector<unsigned char> rgba;
        rgba.reserve(rgb.size() / 3 * 4);
        for (std::size_t i = 0; i < rgb.size(); i += 3)
            rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
        char number[8];
        std::snprintf(number, sizeof number, "%02d-", ++shots);
        core::writePng((fs::path(shots_) / (number + name + ".png")).string(), static_cast<unsigned>(width),
                       static_cast<unsigned>(height), rgba, 1);
        return frame;
    }
    std::array<int, 3> colourAt(float fx, float fy) { return user_.colourAt(fx, fy); }

    std::string failure;
    int shots = 0;

private:
    static bool near(const std::array<int, 3>& a, const std::array<int, 3>& b) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[static_cast<std::size_t>(c)] - b[static_cast<std::size_t>(c)]) > 8)
                return false;
        return true;
    }

    testing_support::X11User& user_;
    std::string shots_;
};

// One start of the program on a game folder with a settings folder, at 640 x 360.
struct PlayRun {
    fs::path program = TARNVALE_PROGRAM;
    fs::path game;
    fs::path settings;
    // More of the program's environment, over what every play-through sets (SDL's disk audio
    // driver and its file, say).
    std::vector<std::pair<std::string, std::optional<std::string>>> environment = {};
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
    program.program = run.program.string();
    program.args = {"--game", run.game.string(), "--settings", run.settings.string(), "--window", run.size};
    program.environment = testing_support::gpuDriverResidentEnvironment();
    program.environment.push_back({"SDL_AUDIO_DRIVER", "dummy"});
    program.environment.insert(program.environment.end(), run.environment.begin(), run.environment.end());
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

// The player's way from the start to the main menu: a new profile "Kit7" made on the way, or,
// once one exists, the profile list's first one loaded.
inline void reachMainMenu(Player& player) {
    player.waitFor("disclaimer");
    player.pass("title", "Return");
    player.pass("intro", "Return");
    if (!player.waitFor("driver"))
        return;
    player.shot("driver");
    player.leave("driver", "Return");
    if (player.waitForAny({"keyboard", "msgbox", "mainmenu"}) == "keyboard") {
        player.press("k", {"Shift_L"});
        for (const char* key : {"i", "t", "7"})
            player.press(key);
        player.leave("keyboard", "Return");
        player.pass("cmschooselogo", "Return");
        player.pass("cmsmobilechoose", "Return");
        player.pass("keyboard", "Return");  // the crew name as offered
        player.pass("msgbox", "Return");    // the profile is saved
    } else if (player.showing("msgbox")) {
        player.leave("msgbox", "Return");  // the profile is loaded
    }
    player.waitFor("mainmenu");
}

// From the main menu, quits by its question.
inline void quitFromMainMenu(Player& player) {
    if (!player.pass("mainmenu", "Escape"))
        return;
    player.waitFor("msgbox");
    player.press("Up");
    player.leave("msgbox", "Return");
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

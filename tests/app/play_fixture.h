// The real program played by key presses at the X server on the playable game: one start of the
// program with a script of presses and waits, every screen told apart by its paper's colour,
// and screenshots saved into the build folder for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/pass_report.h"
#include "core/files.h"
#include "core/png.h"
#include "platform/gfx_device.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/playable_windows.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_keys.h"

namespace play_testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The script reads the program's progress from the report the main loop writes for it: how many
// passes have run, how many key presses and releases the window has taken, and the seconds the
// loop has accounted for. Keys are sent and then waited for until the program has taken them,
// and the script lets time go by in the program's seconds, so that a slow or busy machine plays
// the same game as an idle one, only later. The bounds below are wall-clock time and only end a
// script whose program has stopped; they leave room for a machine many times slower.

// The program's seconds a window has to go after the key that leaves it was taken: many times what
// any page takes to act on a key, since only a key the program dropped waits them out.
inline constexpr double kLeaveSeconds = 10.0;
// After a tap, the program runs at least this many passes and seconds before the next key: a menu
// step sees the key up again (and a direction's repeat timer starts anew).
inline constexpr std::uint64_t kTapPasses = 2;
inline constexpr double kTapSeconds = 0.05;
// How long a page's letters must stay as they are, in the program's seconds, to be at rest.
inline constexpr double kSettleSeconds = 0.3;
// How long a press() holds its key, in the program's seconds: longer than a menu's first repeat.
inline constexpr double kPressSeconds = 0.6;
// A key the program has not taken after this many of its passes (and kKeyLost) was lost on the way
// (the window was not focused) and is sent again.
inline constexpr std::uint64_t kKeyLostPasses = 30;
inline constexpr std::chrono::milliseconds kKeyLost = 3s;
// Wall-clock bounds: for a program to take a key, to run on by some of its seconds (plus
// kWallPerSecond for each), and, besides the program's own seconds, for a wait with a limit of
// its own (that many times the limit).
inline constexpr std::chrono::milliseconds kKeyTaken = 120s;
inline constexpr std::chrono::milliseconds kRunOn = 120s;
inline constexpr int kWallPerSecond = 40;
inline constexpr int kWallPerLimit = 10;
inline constexpr std::chrono::milliseconds kPoll = 10ms;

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

// A frame drawn by the program's window code, as a screenshot of it holds it.
inline Frame frameOf(const gfx::Capture& capture) {
    Frame frame;
    frame.width = static_cast<int>(capture.width);
    frame.height = static_cast<int>(capture.height);
    frame.rgb.reserve(capture.pixels.size() / 4 * 3);
    for (std::size_t i = 0; i + 3 < capture.pixels.size(); i += 4)
        frame.rgb.insert(frame.rgb.end(), capture.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                         capture.pixels.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    return frame;
}

// Pixels the letter font draws: white.
inline bool letterPixel(const std::array<int, 3>& c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; }

// Whether two colours differ by at most `tolerance` in each of red, green and blue.
inline bool nearColour(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance) {
    for (std::size_t c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance)
            return false;
    return true;
}

// Whether a pixel is a menu item's picture of that colour as the menus draw it: whole on the
// highlighted item, at half strength over the window's paper on the others.
inline bool menuPicturePixel(const std::array<int, 3>& c, const std::array<int, 3>& picture,
                             const std::array<int, 3>& paper) {
    std::array<int, 3> half{};
    for (std::size_t i = 0; i < 3; ++i)
        half[i] = (picture[i] + paper[i]) / 2;
    return nearColour(c, picture, 12) || nearColour(c, half, 12);
}

// The letter font's cell in pixels at a window size: the font's size tier for the window (its
// height doubled below 720 and the letters drawn at half their size), 3 pixels a cell at the
// 800 tier.
inline float letterCell(int width, int height) {
    const int scale = height < 720 ? 2 : 1;
    const int w = width * scale;
    const int h = height * scale;
    const int tier = w >= 1600 && h >= 1200 ? 1600
                     : w >= 1280 && h >= 960 ? 1280
                     : w >= 1024 && h >= 768 ? 1024
                     : w >= 800 && h >= 600  ? 800
                                             : 640;
    return std::max(2.0f, std::round(3.0f * static_cast<float>(tier) / 800.0f)) / static_cast<float>(scale);
}

// Where a screenshot shows "L" and a number (or, in the second language, "P" and a number), in
// white or in the highlight's green: the number of a text line the game's text lacks, which the
// program draws in its place. What shows and where ("\"L\" and a number at x, y"), or empty.
inline std::string lineNumberShown(const Frame& frame) {
    const float cell = letterCell(frame.width, frame.height);
    for (const char letter : {'L', 'P'})
        for (const auto colour : {testing_support::LetterColour::white, testing_support::LetterColour::green})
            if (const std::optional<testing_support::TextPlace> at = testing_support::findLetterBeforeDigit(
                    frame.rgb, frame.width, frame.height, letter, cell, colour))
                return std::string("\"") + letter + "\" and a number at " + std::to_string(at->x) + ", " +
                       std::to_string(at->y);
    return {};
}

// Whether the cheat entry shows `letter` in the highlight's green in its row of slots: the slot
// with the focus, read at whatever shade of its pulse the frame caught (a window of 1280 x 720,
// where the letter font's cells are 3 pixels).
inline bool cheatSlotLit(const Frame& frame, char letter) {
    return testing_support::findScreenText(frame.rgb, frame.width, frame.height, std::string(1, letter), 3, 0, 0.3f,
                                           0.6f, 0.55f, testing_support::LetterColour::green)
        .has_value();
}

// A box of a window (fractions of the frame: left, top, right, bottom) whose white letters tell
// its pages apart, for a window that shows several pages in turn (a menu of its own on each).
struct PageBox {
    float left = 0;
    float top = 0;
    float right = 1;
    float bottom = 1;
};

// The race's own screen, as a walk takes it: the program's report names this as its top window
// while a race runs, and where no page of the game shows over the race (its opening's fly-by
// hides the HUD), the walk answers the race as a page of this name, which goes once a page's
// paper shows (the HUD's, the opening over).
inline constexpr char kRacePage[] = "race";

// The question box's text and answers: an answer may open the next box at once, the same paper
// with other words.
inline constexpr PageBox kMessageBoxPage{0.5f, 0.5f, 1, 1};

// How a walk answers a window on its way: the taps that make a choice on it, then the key that
// leaves it (or its page, where `pages` is given), pressed once; no key for a window that goes on
// its own.
struct Answer {
    std::vector<std::pair<std::string, int>> taps = {};
    std::string key = "Return";
    std::optional<PageBox> pages = std::nullopt;
};

// White letter pixels of the box that differ between two frames of one size for a window's page
// to count as another: a caption's letters, where a highlight's pulse changes none.
inline constexpr int kPageChangePixels = 40;

// What a script does with the program's window: waits for screens, presses keys, and saves
// screenshots. A wait that fails records the screen and stops the script. Every wait watches the
// colour at the paper probe, so that a screen shown only for a moment is not missed.
class Player {
public:
    // `report`: the file the program's main loop writes its counts to, `pid`: the program's
    // process. Without a report the program's seconds are taken to be the wall clock's and a
    // key to be taken once sent.
    Player(testing_support::X11User& user, std::string shotFolder, std::string report = {}, int pid = 0)
        : user_(user), shots_(std::move(shotFolder)), report_(std::move(report)), pid_(pid),
          started_(std::chrono::steady_clock::now()) {}

    // Waits for the window's paper, at most `limit` of the program's seconds; false (and the
    // failure noted) when it does not show.
    bool waitFor(const std::string& window, std::chrono::milliseconds limit = 20s) {
        return !waitForAny({window}, limit).empty();
    }
    // Waits until one of the windows shows (or showed since the previous wait), at most `limit`
    // of the program's seconds; its name, or empty (and the failure noted).
    std::string waitForAny(const std::vector<std::string>& windows, std::chrono::milliseconds limit = 20s) {
        if (!failure.empty())
            return {};
        std::string found;
        const auto match = [&](const std::array<int, 3>& colour) {
            for (const std::string& window : windows)
                if (near(colour, testing_support::playableColour(window))) {
                    found = window;
                    return true;
                }
            return false;
        };
        for (std::size_t i = 0; i < seen_.size(); ++i)
            if (match(seen_[i])) {
                seen_.erase(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return found;
            }
        seen_.clear();
        const play::PassCounts start = counts();
        const auto wallStart = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(limit).count();
        const bool shown = waitUntil(
            [&] {
                if (match(seen_.back()))
                    return true;
                // Given up once the program has had the time and the wall clock has passed it too.
                return counts_.seconds - start.seconds >= seconds && std::chrono::steady_clock::now() - wallStart >= limit;
            },
            limit * kWallPerLimit);
        if (shown && !found.empty()) {
            seen_.clear();
            return found;
        }
        std::string names = windows.front();
        for (std::size_t i = 1; i < windows.size(); ++i)
            names += (i == 1 ? " (or " : ", ") + windows[i] + (i + 1 == windows.size() ? ")" : "");
        fail(names + " did not show", "failed-" + windows.front());
        return {};
    }
    // Whether the window's paper shows now.
    bool showing(const std::string& window) {
        return near(user_.colourAt(testing_support::kPaperProbeX, testing_support::kPaperProbeY),
                    testing_support::playableColour(window));
    }
    // Presses a key and holds it for a while of the program's (longer than a menu's first repeat),
    // the `with` keys held around it.
    void press(const std::string& key, const std::vector<std::string>& with = {}) {
        std::vector<std::string> keys = with;
        keys.push_back(key);
        holdFor(keys, kPressSeconds);
    }
    // Presses and releases a key at once, `times` times: one press each for the program, one step
    // of a menu.
    void tap(const std::string& key, int times = 1) {
        for (int i = 0; i < times && failure.empty(); ++i)
            if (send({{key, true}, {key, false}}, key))
                runOn(kTapSeconds, kTapPasses);
    }
    // Taps the key once and waits until the window goes: the program's top window is another
    // (when its report named this one) or the window's paper leaves the screen; with `page`, also
    // when the white letters in that box change (the window shows its next page). The key is never
    // pressed again: a key the program took and did not act on within some of its seconds fails
    // the script, naming the window, so that a key the program lost cannot hide behind a second
    // press. False when the window (or its page) stays.
    bool leave(const std::string& window, const std::string& key, const std::optional<PageBox>& page = std::nullopt) {
        if (!failure.empty())
            return false;
        // The page as it shows once its menu has come to rest.
        const Frame before = page ? settledPage(*page) : Frame{};
        seen_.clear();
        // Once the program's own top window is another, the key was acted on, even while the next
        // window has yet to reach the screen.
        const bool onTop = counts().window == window;
        if (!send({{key, true}, {key, false}}, key))
            return false;
        if (goes(window, onTop, page ? &before : nullptr, page, kLeaveSeconds))
            return true;
        if (failure.empty())
            fail("the program took " + key + " on " + window + (page ? "'s page" : "") +
                     " and did not act on it within " + std::to_string(static_cast<int>(kLeaveSeconds)) +
                     " s of its own",
                 "dropped-" + window);
        return false;
    }
    // Waits until the window goes without a key (a loading page), at most `limit` of the
    // program's seconds; false (and the failure noted) when it stays.
    bool leaveOnItsOwn(const std::string& window, std::chrono::milliseconds limit = 60s) {
        if (!failure.empty())
            return false;
        seen_.clear();
        const double seconds = std::chrono::duration<double>(limit).count();
        if (goes(window, counts().window == window, nullptr, std::nullopt, seconds))
            return true;
        if (failure.empty())
            fail(window + " did not go on its own", "stayed-" + window);
        return false;
    }
    // Walks from page to page until `window` shows. On each of the game's pages as it shows (by
    // its paper; a question box over a page is a page of its own; a race where no page shows over
    // it is the page kRacePage): the taps `answer` gives for it, then its key pressed once and
    // waited for as leave() waits, so that a key taken and not acted on fails the script, naming
    // the page. Where no page shows at all, `window` is waited for. False (and the failure noted)
    // when `window` has not shown after `most` pages.
    bool walkTo(const std::string& window, const std::function<Answer(const std::string& page)>& answer,
                int most = 40) {
        for (int step = 0; failure.empty(); ++step) {
            if (showing(window))
                return waitFor(window);
            const std::string page = shownPage();
            if (page.empty() || page == window)
                return waitFor(window, 60s);
            if (step == most) {
                fail(window + " did not show after " + std::to_string(most) + " pages", "walk-" + window);
                return false;
            }
            const Answer given = answer(page);
            for (const auto& [key, times] : given.taps)
                tap(key, times);
            const std::string topBefore = counts().window;
            if (given.key.empty() ? !leaveOnItsOwn(page) : !leave(page, given.key, given.pages))
                return false;
            // A question whose answer opened another page is still drawn while it closes, over the
            // page the program now has on top: the walk looks for the next page once its paper has
            // gone, so that the question's keys are never pressed again on the page below it.
            if (page == "msgbox" && counts().window != topBefore) {
                seen_.clear();
                goes(page, false, nullptr, std::nullopt, kLeaveSeconds);
            }
        }
        return false;
    }
    // Moves the window's menu with the key, one press at a time, until `there` holds: each press
    // waited for as leave() waits for a page, until the white letters in the menu's box change
    // (its highlight moved off an item and onto another), so that a press taken and not acted on
    // fails the script, naming the window, where pressing on would hide it. False (and the
    // failure noted) when a press is not acted on, the window goes, or `there` does not hold
    // after `most` presses.
    bool moveUntil(const std::string& window, const std::string& key, const PageBox& menu,
                   const std::function<bool()>& there, int most = 12) {
        for (int presses = 0; failure.empty(); ++presses) {
            if (there())
                return true;
            if (presses == most) {
                fail(window + "'s menu did not reach its item after " + std::to_string(most) + " presses of " + key,
                     "moved-" + window);
                return false;
            }
            if (!leave(window, key, menu))
                return false;
            if (!showing(window)) {
                fail(window + " went on " + key + ", which was to move its menu", "went-" + window);
                return false;
            }
        }
        return false;
    }
    // The same as leave(): every press is a tap, up before the next window could take it.
    bool leaveByTap(const std::string& window, const std::string& key) { return leave(window, key); }
    // Waits for the window, then leaves it with the key.
    bool pass(const std::string& window, const std::string& key, std::chrono::milliseconds limit = 20s) {
        return waitFor(window, limit) && leave(window, key);
    }
    // Holds keys together for a while of the program's (driving); none: only lets it run.
    void hold(const std::vector<std::string>& keys, std::chrono::milliseconds time) {
        holdFor(keys, std::chrono::duration<double>(time).count());
    }
    // Lets the program run on for a while of its own.
    void sleep(std::chrono::milliseconds time) {
        if (failure.empty())
            runOn(std::chrono::duration<double>(time).count(), 1);
    }

    // Saves the window as "<nn>-<name>.png" in the shot folder once the program has run on for
    // `settle` of its seconds (its menus slid in); the pixels it saved.
    Frame shot(const std::string& name, std::chrono::milliseconds settle = 600ms) {
        if (settle > 0ms)
            runOn(std::chrono::duration<double>(settle).count(), kTapPasses);
        Frame frame;
        frame.rgb = user_.capture(frame.width, frame.height);
        const std::vector<unsigned char>& rgb = frame.rgb;
        const int width = frame.width;
        const int height = frame.height;
        if (rgb.empty())
            return frame;
        // Plain pointers: this file compiles at -O0, where a container call for each byte of a
        // million pixels costs the program under test a good part of a core.
        std::vector<unsigned char> rgba(rgb.size() / 3 * 4, 255);
        const unsigned char* from = rgb.data();
        for (unsigned char *to = rgba.data(), *end = rgba.data() + rgba.size(); to != end; to += 4, from += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
        char number[8];
        std::snprintf(number, sizeof number, "%02d-", ++shots);
        core::writePng((fs::path(shots_) / (number + name + ".png")).string(), static_cast<unsigned>(width),
                       static_cast<unsigned>(height), rgba, 1);
        // A text line the game's text lacks fails the play-through, naming the window and the shot.
        if (failure.empty()) {
            const std::string shown = lineNumberShown(frame);
            if (!shown.empty())
                ADD_FAILURE() << "the window \"" << counts().window << "\" (shot " << number << name << ") shows "
                              << shown << ", a text line the game's text lacks";
        }
        return frame;
    }
    std::array<int, 3> colourAt(float fx, float fy) { return user_.colourAt(fx, fy); }

    std::string failure;
    int shots = 0;

private:
    // A paper's colour as the screen shows it.
    static bool near(const std::array<int, 3>& a, const std::array<int, 3>& b) { return nearColour(a, b, 8); }
    // The game's page whose paper the colour is (with `race`, the race's windows too), or empty.
    static std::string paperPage(const std::array<int, 3>& colour, bool race = false) {
        static const std::vector<std::string> pages = testing_support::playableWindowNames();
        static const std::vector<std::string> raceScreens = testing_support::playableRaceScreens();
        for (const std::string& name : pages)
            if (near(colour, testing_support::playableColour(name)))
                return name;
        if (race)
            for (const std::string& name : raceScreens)
                if (near(colour, testing_support::playableColour(name)))
                    return name;
        return {};
    }

    // The program's counts as last reported (kept in counts_).
    const play::PassCounts& counts() {
        if (report_.empty()) {
            // No report: every look is a pass, the wall clock the program's seconds.
            ++counts_.passes;
            counts_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
            counts_.keyEvents = sent_;
            return counts_;
        }
        if (const std::optional<std::string> text = core::readTextFile(report_))
            if (const std::optional<play::PassCounts> read = play::parsePassCounts(*text))
                counts_ = *read;
        return counts_;
    }
    // Waits, after a key or without one, until the window goes: the program's top window is
    // another (`onTop`: its report named this one), the window's paper leaves the screen, or the
    // white letters in the page box change from `before`; at most `seconds` of the program's own
    // (and kKeyLostPasses of its passes). Whether it went (or the program ended).
    bool goes(const std::string& window, bool onTop, const Frame* before, const std::optional<PageBox>& page,
              double seconds) {
        const play::PassCounts start = counts_;
        // The race has no paper of its own: it goes when a page's paper shows over it.
        const bool race = window == kRacePage;
        const std::array<int, 3> colour = race ? std::array<int, 3>{} : testing_support::playableColour(window);
        bool left = false;
        waitUntil(
            [&] {
                if (onTop && counts_.window != window)
                    left = true;
                for (const std::array<int, 3>& seen : seen_)
                    if (seen[0] >= 0 && (race ? !paperPage(seen, true).empty() : !near(seen, colour)))
                        left = true;
                // A failed read counts once the window is gone (the program ended).
                if (!left && seen_.back()[0] < 0 && user_.gone())
                    left = true;
                if (!left && before && page && pageChanges(*before, capture(), *page) > kPageChangePixels)
                    left = true;
                return left ||
                       (counts_.seconds - start.seconds >= seconds && counts_.passes >= start.passes + kKeyLostPasses);
            },
            runOnBound(seconds));
        return left || ended();
    }
    // The game's page whose paper shows at the probe and stays for a few of the program's passes
    // (not a shade a fade passes through), and is the window the program has on top: the screen
    // may still show the page a key has just left. A question box is a page of its own over the
    // top window, and a race with no page's paper over it is kRacePage. Empty when no such page
    // shows within 20 of the program's seconds.
    std::string shownPage() {
        static const std::vector<std::string> names = testing_support::playableWindowNames();
        const auto named = [&](const std::array<int, 3>& colour) -> std::string {
            const std::string paper = paperPage(colour);
            return paper.empty() && counts_.window == kRacePage && paperPage(colour, true).empty()
                       ? std::string(kRacePage)
                       : paper;
        };
        const auto onTop = [&](const std::string& name) {
            return name == "msgbox" || name == counts_.window ||
                   !std::binary_search(names.begin(), names.end(), counts_.window);
        };
        std::string candidate;
        std::uint64_t since = 0;
        bool shown = false;
        const play::PassCounts start = counts();
        constexpr double kLook = 20;
        waitUntil(
            [&] {
                const std::string now = named(seen_.back());
                if (now != candidate) {
                    candidate = now;
                    since = counts_.passes;
                }
                shown = !candidate.empty() && counts_.passes >= since + kTapPasses && onTop(candidate);
                return shown ||
                       (counts_.seconds - start.seconds >= kLook && counts_.passes >= start.passes + kKeyLostPasses);
            },
            runOnBound(kLook));
        seen_.clear();
        return shown ? candidate : std::string();
    }
    // The window's pixels as they show now.
    Frame capture() {
        Frame frame;
        frame.rgb = user_.capture(frame.width, frame.height);
        return frame;
    }
    // White letter pixels of the box that one frame shows and the other does not; every pixel
    // for frames of two sizes.
    static int pageChanges(const Frame& a, const Frame& b, const PageBox& box) {
        if (a.width != b.width || a.height != b.height || a.rgb.empty())
            return a.width * a.height + b.width * b.height;
        const auto pixels = [](float fraction, int size) { return static_cast<int>(fraction * static_cast<float>(size)); };
        int n = 0;
        for (int y = pixels(box.top, a.height); y < pixels(box.bottom, a.height); ++y)
            for (int x = pixels(box.left, a.width); x < pixels(box.right, a.width); ++x)
                if (letterPixel(a.at(x, y)) != letterPixel(b.at(x, y)))
                    ++n;
        return n;
    }
    // The page once its letters have come to rest: two looks a while of the program's apart that
    // agree (menus slide their items in and ease their highlight to it).
    Frame settledPage(const PageBox& box) {
        Frame last = capture();
        for (int look = 0; look < 20 && failure.empty(); ++look) {
            runOn(kSettleSeconds, kTapPasses);
            Frame now = capture();
            const bool same = pageChanges(last, now, box) == 0;
            last = std::move(now);
            if (same)
                break;
        }
        return last;
    }

    // Whether the program has ended (it is not reaped here).
    bool ended() const {
        if (pid_ <= 0)
            return false;
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
    }
    // Looks at the probe and the program's counts every few milliseconds until `done` holds;
    // false when the program ends first or `wall` has passed.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds wall) {
        const auto end = std::chrono::steady_clock::now() + wall;
        for (;;) {
            seen_.push_back(user_.colourAt(testing_support::kPaperProbeX, testing_support::kPaperProbeY));
            if (seen_.size() > 4096)
                seen_.erase(seen_.begin(), seen_.begin() + 2048);
            counts();
            if (done())
                return true;
            if (ended() || std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(kPoll);
        }
    }
    static std::chrono::milliseconds runOnBound(double seconds) {
        return kRunOn + std::chrono::milliseconds(static_cast<long long>(seconds * 1000 * kWallPerSecond));
    }
    // Waits until the program has run at least `passes` more passes and `seconds` more of its own.
    bool runOn(double seconds, std::uint64_t passes) {
        const play::PassCounts start = counts();
        return waitUntil(
            [&] { return counts_.passes >= start.passes + passes && counts_.seconds >= start.seconds + seconds; },
            runOnBound(seconds));
    }
    // Sends the key events at once and waits until the program has taken them all, sending them
    // again should the program run on without them; false (and the failure noted) when it never
    // takes them or the keyboard lacks one of the keys.
    bool send(const std::vector<std::pair<std::string, bool>>& events, const std::string& what) {
        if (!failure.empty())
            return false;
        // A key the keyboard lacks would be sent no times and its press counted as taken.
        for (const auto& event : events)
            if (!user_.hasKey(event.first)) {
                fail("the keyboard has no key \"" + event.first + "\" (of " + what + ")", "unknown-key");
                return false;
            }
        const auto wallStart = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - wallStart < kKeyTaken && !ended()) {
            const play::PassCounts before = counts();
            const auto sentAt = std::chrono::steady_clock::now();
            const int count = user_.keys(events);
            sent_ += static_cast<std::uint64_t>(count);
            bool lost = false;
            const bool taken = waitUntil(
                [&] {
                    if (counts_.keyEvents >= before.keyEvents + static_cast<std::uint64_t>(count))
                        return true;
                    lost = counts_.passes >= before.passes + kKeyLostPasses &&
                           std::chrono::steady_clock::now() - sentAt >= kKeyLost;
                    return lost;
                },
                kKeyTaken);
            if (taken && !lost)
                return true;
            if (!lost)
                break;
        }
        fail("the program did not take " + what, "untaken-" + what);
        return false;
    }
    // Presses the keys, lets the program run on for `seconds` of its own, and releases them.
    void holdFor(const std::vector<std::string>& keys, double seconds) {
        if (!failure.empty())
            return;
        std::vector<std::pair<std::string, bool>> down;
        std::vector<std::pair<std::string, bool>> up;
        std::string names;
        for (const std::string& key : keys) {
            down.push_back({key, true});
            up.insert(up.begin(), {key, false});
            names += (names.empty() ? "" : "+") + key;
        }
        if (!keys.empty() && !send(down, names))
            return;
        runOn(seconds, 1);
        if (!keys.empty() && send(up, names))
            runOn(kTapSeconds, kTapPasses);
    }
    // Notes the failure with what the window showed and where the program was, and saves the screen.
    void fail(const std::string& what, const std::string& shotName) {
        const std::array<int, 3> seen = user_.colourAt(testing_support::kPaperProbeX, testing_support::kPaperProbeY);
        const play::PassCounts& now = counts();
        failure = what + " (the window shows " + std::to_string(seen[0]) + " " + std::to_string(seen[1]) + " " +
                  std::to_string(seen[2]) + "; the program is on \"" + now.window + "\" after " +
                  std::to_string(now.passes) + " passes and " + std::to_string(now.seconds) + " s" +
                  (ended() ? ", and has ended" : "") + ")";
        shot(shotName, 0ms);
    }

    testing_support::X11User& user_;
    std::string shots_;
    std::string report_;
    int pid_ = 0;
    std::chrono::steady_clock::time_point started_;
    play::PassCounts counts_;
    std::uint64_t sent_ = 0;
    // The colours seen at the probe since the last wait.
    std::vector<std::array<int, 3>> seen_;
};

// The car choice's list above its car.
inline constexpr PageBox kCarChoiceMenu{0.03f, 0.1f, 0.47f, 0.45f};
// The grid walk's race and bet buttons, left of the first car.
inline constexpr PageBox kGridWalkButtons{0.02f, 0.06f, 0.17f, 0.2f};

// The career's answer to every window on the way to another: yes to every question, the last
// choice of the side-bet talk (the highest stake), Return on every other page. The car choice's
// Return marks the highlighted car and the grid walk's opens the bet on a rival: both pages stay,
// their letters changed; so does the paper of a question whose answer opens the next.
inline Answer careerAnswer(const std::string& window) {
    if (window == "msgbox")
        return {.taps = {{"Up", 1}}, .pages = kMessageBoxPage};
    if (window == "cmsbet")
        return {.taps = {{"Down", 6}}};
    if (window == "cmscars")
        return {.pages = kCarChoiceMenu};
    if (window == "cmsgridwalk")
        return {.pages = kGridWalkButtons};
    return {};
}

// The figures of the race HUD's speed, where the playable game's speedometer writes them
// (testing_support::kHudSpeedLine): the middle of the speed's line, three figures wide and a
// letter high at any window size (the letter font's size follows the window's), within the dial's
// face, so that nothing of the race round the dial shows in it.
inline constexpr PageBox kHudSpeedFigures{
    testing_support::kHudSpeedLine[0] + testing_support::kHudSpeedLine[2] / 2 - 0.035f, testing_support::kHudSpeedLine[1],
    testing_support::kHudSpeedLine[0] + testing_support::kHudSpeedLine[2] / 2 + 0.035f,
    testing_support::kHudSpeedLine[1] + testing_support::kHudSpeedLine[3] - 0.01f};
// Pixels of the HUD's speed that differ between two frames: the dial's face behind the figures
// stays as it is, so none where both show the same speed, whatever the race shows round the dial,
// and more than kSpeedChangePixels where the speed reads otherwise.
inline int speedChanges(const Frame& a, const Frame& b) {
    const PageBox& box = kHudSpeedFigures;
    return a.differences(b, box.left, box.top, box.right, box.bottom);
}
inline constexpr int kSpeedChangePixels = 10;
// The colour the HUD writes its figures in when the player has chosen none: light blue.
inline constexpr std::array<int, 3> kHudFiguresBlue = {182, 182, 253};
// Pixels of the speed's figures in a frame: those of their box in the figures' own colour (a
// setting of the player's), so that neither the dial's face nor anything of the race behind the
// HUD counts.
inline int speedFigurePixels(const Frame& frame, const std::array<int, 3>& figures = kHudFiguresBlue) {
    const PageBox& box = kHudSpeedFigures;
    return frame.count(box.left, box.top, box.right, box.bottom,
                       [&figures](const std::array<int, 3>& c) { return nearColour(c, figures, 40); });
}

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

// The folders of one play-through: the playable game written into a temporary folder with the
// settings folder "user" beside it, a copy of the program in another, and the run on them.
struct PlayFolders {
    testing_support::TempDir dir;
    testing_support::TempDir programDir;
    PlayRun run{.program = testing_support::writePlayableProgram(TARNVALE_PROGRAM, programDir.path()),
                .game = testing_support::writePlayableGame(dir),
                .settings = dir.path() / "user"};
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
    // The program's window alone on a screen of its own, where no other test's window covers it
    // (the test's own display when no server could be started).
    const testing_support::PrivateDisplay screen;
    testing_support::X11User user(screen.name());
    if (!user.ready()) {
        outcome.failure = "no XTEST extension on the display";
        return outcome;
    }
    // The main loop's counts, read by the script's waits.
    const testing_support::TempDir reportDir;
    const std::string report = (reportDir.path() / "passes.txt").string();
    testing_support::ProgramRun program;
    program.program = run.program.string();
    program.args = {"--game", run.game.string(), "--settings", run.settings.string(), "--window", run.size};
    program.environment = {{"SDL_AUDIO_DRIVER", "dummy"}};
    program.environment.insert(program.environment.end(), run.environment.begin(), run.environment.end());
    program.environment.push_back({play::kPassReportVariable, report});
    if (!screen.name().empty()) {
        program.environment.push_back({"DISPLAY", screen.name()});
        program.environment.push_back({"WAYLAND_DISPLAY", std::nullopt});
    }
    program.timeoutSeconds = run.timeoutSeconds;
    program.whileRunning = [&](int pid) {
        if (outcome.played || !user.attach(pid))
            return;
        outcome.played = true;
        Player player(user, shots, report, pid);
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

// From the main menu at its first item, opens the extras' records page.
inline bool openRecords(Player& player) {
    if (!player.waitFor("mainmenu"))
        return false;
    player.tap("Down", 4);
    player.leave("mainmenu", "Return");
    return player.pass("extras", "Return") && player.waitFor("hiscores");
}

// From the main menu, through the custom race's car group, car and race type on their first
// items (declining parts for the car when asked), to its set-up page; `onPage` is called on each
// of the three pages before it is left.
inline bool openCustomSetUp(Player& player, const std::function<void(const char* window)>& onPage = {}) {
    if (!player.waitFor("mainmenu"))
        return false;
    // The second item, wherever the menu was left.
    player.tap("Up", 6);
    player.tap("Down");
    player.leave("mainmenu", "Return");
    for (const char* window : {"customgroups", "customcar", "customtype"}) {
        // The car page may ask whether to fit the car with parts: no.
        if (std::string(window) == "customtype" && player.waitForAny({"customtype", "msgbox"}) == "msgbox")
            player.leaveByTap("msgbox", "Return");
        if (!player.waitFor(window))
            return false;
        if (onPage)
            onPage(window);
        player.leave(window, "Return");
    }
    return player.waitFor("customsetup");
}

// From the main menu, opens the extras' cheat entry, the extras' third item.
inline bool openCheats(Player& player) {
    if (!player.waitFor("mainmenu"))
        return false;
    player.tap("Up", 7);
    player.tap("Down", 4);
    player.leave("mainmenu", "Return");
    if (!player.waitFor("extras"))
        return false;
    player.tap("Down", 2);
    player.leave("extras", "Return");
    return player.waitFor("cheats");
}

// From the career's hub, leaves the career saving it (yes to its question), then quits from the
// main menu.
inline void leaveCareerAndQuit(Player& player) {
    player.leave("cmsmainmenu", "Escape");
    player.waitFor("msgbox");
    player.tap("Up");
    player.leave("msgbox", "Return");
    quitFromMainMenu(player);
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

// The play-throughs' player on a screen of the test's own, without a program: a key the keyboard
// has is sent and counted as taken; a key name the keyboard lacks fails the tap and is named. A
// stand-in for the program shows that a key taken and not acted on fails leaving the window, and
// a walk over pages, naming the page. The look for a text line's number on every screenshot, the
// cheat entry's focused slot at every shade of its pulse, and the race HUD's speed from one shot to
// the next, on pages of the playable game drawn by the program's own window code at the
// play-throughs' window sizes.
#include "tests/app/play_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "tests/support/display.h"
#include "tests/support/gpu_test.h"
#include "tests/support/playable_game.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_keys.h"
#include "ui/ui_screen.h"

namespace {

TEST(PlayFixture, AKeyTheKeyboardLacksFailsTheTap) {
    SKIP_WITHOUT_DISPLAY();
    const testing_support::PrivateDisplay screen;
    testing_support::X11User user(screen.name());
    ASSERT_TRUE(user.ready());
    EXPECT_TRUE(user.hasKey("Return"));
    EXPECT_FALSE(user.hasKey("NoSuchKey"));
    EXPECT_EQ(user.keys({{"Return", true}, {"NoSuchKey", true}}), 0) << "nothing is sent";

    play_testing::Player player(user, play_testing::shotFolder("play-fixture"));
    player.tap("Return");
    EXPECT_EQ(player.failure, "");
    player.tap("NoSuchKey");
    EXPECT_NE(player.failure.find("no key \"NoSuchKey\""), std::string::npos) << player.failure;
}

// What the stand-in shows for the race's own screen, where no page of the game shows over it:
// a colour of no page's paper.
constexpr std::array<int, 3> kStandInRace = {235, 150, 40};

// A window of the test's own process plays the program: it shows a window's paper (or, for the
// race, kStandInRace), counts the keys it is sent and writes the loop's report naming its top
// window ("race" while the race or its HUD shows, as the program does). On each key it is sent,
// pressed once whether its release comes in the same look or a later one, `next` gives the window
// it goes on to, or the same one where it drops the key or keeps its page. Where `letters` is
// given, the box it gives is painted white over the paper after each key, where the page's
// letters would be. The script runs with a player on the stand-in; the keys the stand-in took, or
// -1 when its window never showed.
int playStandIn(const std::string& first, const std::function<std::string(const std::string&)>& next,
                const std::function<void(play_testing::Player&)>& script,
                const std::function<play_testing::PageBox()>& letters = {}) {
    const auto paperOf = [](const std::string& window) {
        return window == play_testing::kRacePage ? kStandInRace : testing_support::playableColour(window);
    };
    const testing_support::PrivateDisplay screen;
    testing_support::X11User user(screen.name());
    EXPECT_TRUE(user.ready());
    testing_support::X11PaperWindow paper(screen.name(), paperOf(first));
    EXPECT_TRUE(paper.ready());
    if (!user.ready() || !paper.ready())
        return -1;
    // The letters' box as last painted, so that a key dropped leaves the window untouched.
    play_testing::PageBox shown;
    const auto paint = [&](const std::string& top) {
        paper.paint(paperOf(top));
        if (letters) {
            shown = letters();
            paper.paintBox({255, 255, 255}, shown.left, shown.top, shown.right, shown.bottom);
        }
    };
    const auto lettersMoved = [&] {
        if (!letters)
            return false;
        const play_testing::PageBox now = letters();
        return now.left != shown.left || now.top != shown.top || now.right != shown.right || now.bottom != shown.bottom;
    };
    paint(first);
    const testing_support::TempDir dir;
    const std::string report = (dir.path() / "passes.txt").string();
    std::atomic<bool> stop = false;
    std::atomic<int> keysTaken = 0;
    std::thread program([&] {
        play::PassReport counts(report.c_str());
        std::string top = first;
        int events = 0;
        while (!stop) {
            const int keys = paper.takeKeyEvents();
            keysTaken += keys;
            // A press comes before its release: the presses are every other event from the first.
            const int pressesBefore = (events + 1) / 2;
            events += keys;
            for (int press = pressesBefore; press < (events + 1) / 2; ++press) {
                const std::string then = next(top);
                if (then != top || lettersMoved()) {
                    top = then;
                    paint(top);
                }
            }
            counts.passed(keys, 0.05f, top == "hud_race" ? std::string(play_testing::kRacePage) : top);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // The stand-in's window shows when the X server gets to it: a busy machine may take seconds.
    bool attached = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!attached && std::chrono::steady_clock::now() < giveUp) {
        attached = user.attach(static_cast<int>(getpid()));
        if (!attached)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (attached) {
        play_testing::Player player(user, play_testing::shotFolder("play-fixture"), report, static_cast<int>(getpid()));
        script(player);
    }
    stop = true;
    program.join();
    EXPECT_TRUE(attached) << "the stand-in's window never showed";
    return attached ? keysTaken.load() : -1;
}

// The stand-in on the main menu acts on a key by showing the extras, or drops it. The key is
// pressed once: a key taken and dropped fails leave() at once, naming the window, and no second
// press hides it.
TEST(PlayFixture, AKeyTakenAndNotActedOnFailsLeavingTheWindow) {
    SKIP_WITHOUT_DISPLAY();
    for (const bool acts : {true, false}) {
        SCOPED_TRACE(acts ? "the program acts on the key" : "the program drops the key");
        bool left = false;
        std::string failure;
        const int keys = playStandIn(
            "mainmenu", [&](const std::string& top) { return acts ? std::string("extras") : top; },
            [&](play_testing::Player& player) {
                EXPECT_TRUE(player.waitFor("mainmenu"));
                left = player.leave("mainmenu", "Return");
                failure = player.failure;
            });
        EXPECT_EQ(keys, 2) << "one press and its release, sent once";
        EXPECT_EQ(left, acts);
        if (acts) {
            EXPECT_EQ(failure, "");
        } else {
            EXPECT_NE(failure.find("took Return on mainmenu and did not act on it"), std::string::npos) << failure;
            EXPECT_NE(failure.find("the program is on \"mainmenu\""), std::string::npos) << failure;
        }
    }
}

// A walk presses each page's key once: a page that drops its key fails the walk, naming the page,
// where pressing on until the goal showed would have pressed again and passed. The stand-in's
// pages: the main menu, the extras and the cheat entry, or a race's opening, where no page of the
// game shows over the race and the walk answers the race itself, and its HUD.
TEST(PlayFixture, AWalkFailsOnAPageThatDropsItsKey) {
    SKIP_WITHOUT_DISPLAY();
    const std::vector<std::string> extras = {"mainmenu", "extras", "cheats"};
    const std::vector<std::string> race = {play_testing::kRacePage, "hud_race"};
    // The stand-in's race shows no paper of a page or of the race's windows, or the walk would
    // take it for that window.
    std::vector<std::string> papers = testing_support::playableWindowNames();
    for (const std::string& screen : testing_support::playableRaceScreens())
        papers.push_back(screen);
    for (const std::string& window : papers)
        ASSERT_FALSE(play_testing::nearColour(testing_support::playableColour(window), kStandInRace, 8)) << window;
    const struct {
        const char* what;
        std::vector<std::string> pages;  // in turn, the walk's goal last
        std::string drops;               // the page that drops its first key, or empty
    } cases[] = {
        {"every page acts on its key", extras, ""},
        {"the extras drop their first key", extras, "extras"},
        {"the race's opening acts on its key", race, ""},
        {"the race's opening drops its first key", race, play_testing::kRacePage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool dropped = false;
        bool reached = false;
        std::string failure;
        const int keys = playStandIn(
            c.pages.front(),
            [&](const std::string& top) -> std::string {
                if (top == c.drops && !dropped) {
                    dropped = true;
                    return top;
                }
                const auto at = std::find(c.pages.begin(), c.pages.end(), top);
                return at + 1 < c.pages.end() ? *(at + 1) : top;
            },
            [&](play_testing::Player& player) {
                reached = player.walkTo(c.pages.back(), [](const std::string&) { return play_testing::Answer{}; });
                failure = player.failure;
            });
        // One press and its release on each page up to the one that drops it, sent once.
        const auto last = c.drops.empty() ? c.pages.end() - 1 : std::find(c.pages.begin(), c.pages.end(), c.drops) + 1;
        EXPECT_EQ(keys, 2 * (last - c.pages.begin()));
        EXPECT_EQ(reached, c.drops.empty());
        if (c.drops.empty())
            EXPECT_EQ(failure, "");
        else
            EXPECT_NE(failure.find("took Return on " + c.drops + " and did not act on it"), std::string::npos)
                << failure;
    }
}

// A menu moved to an item presses its key once a row, each press waited for until the menu's
// letters change: the stand-in's car menu moves its highlight (a band of white letters) a row a
// press, or drops the first press, which then fails naming the window instead of being pressed
// again.
TEST(PlayFixture, AMenuPressTakenAndNotActedOnFailsMovingTheMenu) {
    SKIP_WITHOUT_DISPLAY();
    const play_testing::PageBox menu{0.05f, 0.1f, 0.45f, 0.9f};
    for (const bool acts : {true, false}) {
        SCOPED_TRACE(acts ? "the menu acts on every press" : "the menu drops its first press");
        std::atomic<int> row = 0;
        bool dropped = false;
        bool moved = false;
        std::string failure;
        const int keys = playStandIn(
            "carsel",
            [&](const std::string& top) {
                if (!acts && !dropped)
                    dropped = true;
                else
                    ++row;
                return top;
            },
            [&](play_testing::Player& player) {
                moved = player.moveUntil("carsel", "Down", menu, [&] { return row == 3; });
                failure = player.failure;
            },
            [&] {
                const float top = 0.15f + 0.15f * static_cast<float>(row.load());
                return play_testing::PageBox{0.1f, top, 0.4f, top + 0.1f};
            });
        EXPECT_EQ(keys, acts ? 6 : 2) << "one press and its release a row, sent once";
        EXPECT_EQ(moved, acts);
        EXPECT_EQ(row, acts ? 3 : 0);
        if (acts)
            EXPECT_EQ(failure, "");
        else
            EXPECT_NE(failure.find("took Down on carsel's page and did not act on it"), std::string::npos) << failure;
    }
}

class PlayFixtureGpu : public testing_support::GpuTest {
protected:
    // The page drawn once into a frame of the size over `behind`, as a screenshot holds it.
    play_testing::Frame drawPage(scene::UiScreen& page, unsigned width, unsigned height,
                                 std::array<float, 4> behind = {0, 0, 0, 1}) {
        return play_testing::frameOf(drawInto(
            width, height, [&] { page.draw(*device, static_cast<float>(width), static_cast<float>(height), 1); },
            behind));
    }
};

// The cheat entry as the options' play-through dials it, "ARC.", drawn at 1280 x 720 with the
// focus on one slot or none. A focused slot's letter pulses from the whole highlight down to a
// quarter of it over the paper: the fourth slot reads lit at every phase of the pulse, the darkest
// too, and not where another slot or none has the focus.
TEST_F(PlayFixtureGpu, TheFocusedCheatSlotReadsLitAtEveryShadeOfItsPulse) {
    testing_support::TempDir dir;
    const std::string folder = testing_support::writePlayableGame(dir);
    const struct {
        const char* what;
        const char* focused;  // the slot with the focus, or empty for none
        float pulse;          // the pulse's phase: 1 and -1 the whole green, 0 a quarter of it
        bool lit;
    } cases[] = {
        {"the pulse at its brightest", "L4", 1, true},
        {"the pulse half way", "L4", 0.5f, true},
        {"the pulse at the shade of the failed run", "L4", -0.35f, true},
        {"the pulse at its darkest", "L4", 0, true},
        {"the focus on the first slot", "L1", 0, false},
        {"no slot focused", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene::UiScreen page(*device, folder, "cheats");
        for (const auto& [slot, letter] : {std::pair{"L1", "A"}, std::pair{"L2", "R"}, std::pair{"L3", "C"},
                                           std::pair{"L4", "."}}) {
            page.setText(slot, letter);
            page.setHighlighted(slot, std::string(slot) == c.focused);
            page.state(slot).pulse = c.pulse;
        }
        const play_testing::Frame frame = drawPage(page, 1280, 720);
        EXPECT_EQ(play_testing::cheatSlotLit(frame, '.'), c.lit);
    }
}

// The race HUD with a speed on its speedometer, drawn at the play-throughs' window sizes over
// the road's grey or over white (a car's lights, the sky), as the race behind the HUD changes
// from one shot to the next, its figures in the program's default light blue or in white: two
// shots read otherwise where their speeds differ, and not where they show one speed, whatever lies
// behind the HUD.
TEST_F(PlayFixtureGpu, TwoShotsOfTheHudDifferInTheirSpeedOnlyWhereTheSpeedsDiffer) {
    testing_support::TempDir dir;
    const std::string folder = testing_support::writePlayableGame(dir);
    constexpr std::array<float, 4> kRoad = {0.27f, 0.27f, 0.3f, 1};
    constexpr std::array<float, 4> kWhite = {1, 1, 1, 1};
    constexpr std::array<float, 4> kLightBlue = {182 / 255.0f, 182 / 255.0f, 253 / 255.0f, 1};
    const struct {
        const char* what;
        std::array<const char*, 2> speeds;
        std::array<std::array<float, 4>, 2> behind;
        std::array<float, 4> figures;
        bool differ;
    } cases[] = {
        {"one speed", {"022", "022"}, {kRoad, kRoad}, kLightBlue, false},
        {"one speed, the road behind the HUD turned white", {"022", "022"}, {kRoad, kWhite}, kLightBlue, false},
        {"one speed in white over white", {"185", "185"}, {kWhite, kWhite}, kWhite, false},
        {"two speeds", {"022", "030"}, {kRoad, kRoad}, kLightBlue, true},
        {"two speeds a figure apart", {"030", "031"}, {kRoad, kRoad}, kLightBlue, true},
        {"two speeds in white, the white behind the HUD gone", {"099", "100"}, {kWhite, kRoad}, kWhite, true},
    };
    for (const auto& c : cases)
        for (const auto& [width, height] : {std::pair{640u, 360u}, std::pair{1280u, 720u}}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(width) + "x" + std::to_string(height));
            std::array<play_testing::Frame, 2> shots;
            const std::array<int, 3> figures = {static_cast<int>(std::lround(c.figures[0] * 255)),
                                                static_cast<int>(std::lround(c.figures[1] * 255)),
                                                static_cast<int>(std::lround(c.figures[2] * 255))};
            for (std::size_t i = 0; i < shots.size(); ++i) {
                scene::UiScreen hud(*device, folder, "hud_race");
                hud.setText("GEAR1", "3");
                hud.setText("SPEED1", c.speeds[i]);
                hud.setText("MPH1", "mph");
                for (const char* id : {"GEAR1", "SPEED1"})
                    hud.setTextColour(id, c.figures.data());
                shots[i] = drawPage(hud, width, height, c.behind[i]);
                EXPECT_GT(play_testing::speedFigurePixels(shots[i], figures), 20) << "the speed's figures in shot " << i;
            }
            const int changes = play_testing::speedChanges(shots[0], shots[1]);
            if (c.differ)
                EXPECT_GT(changes, play_testing::kSpeedChangePixels);
            else
                EXPECT_EQ(changes, 0);
        }
    // A speedometer without its figures reads none, over the road or over white, in either colour.
    for (const auto& [width, height] : {std::pair{640u, 360u}, std::pair{1280u, 720u}})
        for (const std::array<float, 4>& behind : {kRoad, kWhite}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (behind == kWhite ? " over white" : ""));
            scene::UiScreen hud(*device, folder, "hud_race");
            hud.setText("GEAR1", "3");
            hud.setText("MPH1", "mph");
            const play_testing::Frame empty = drawPage(hud, width, height, behind);
            EXPECT_EQ(play_testing::speedFigurePixels(empty), 0);
            EXPECT_EQ(play_testing::speedFigurePixels(empty, {255, 255, 255}), 0);
        }
}

// The crew page with its figures and its mates' buttons (the first one highlighted, in green)
// set to a case's texts, drawn at the small window of most play-throughs, where the letters are
// drawn at half their size and blend into the paper, and at the wide one, where they are whole.
TEST_F(PlayFixtureGpu, ALineNumberOnAPageIsFoundAndDigitsAmongWordsAreNot) {
    testing_support::TempDir dir;
    const std::string folder = testing_support::writePlayableGame(dir);
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> texts;
        const char* shown;  // how the find begins, or empty for none
    } cases[] = {
        {"a line number among the figures", {{"RACESVALUE", "4"}, {"TIMEVALUE", "5 L1821"}}, "\"L\" and a number"},
        {"a line number of the second language", {{"PER_WINSVALUE", "P338"}}, "\"P\" and a number"},
        {"a line number in the highlight's green", {{"1", "L17"}, {"2", "Kit7"}}, "\"L\" and a number"},
        {"words with digits",
         {{"1", "Kit7"},
          {"2", "Lap 2 of 3"},
          {"3", "LOOP 10"},
          {"4", "SLIP 4"},
          {"RACESVALUE", "12"},
          {"WINSVALUE", "3"},
          {"PER_WINSVALUE", "25.0%"},
          {"TIMEVALUE", "5 months"}},
         ""},
    };
    for (const auto& c : cases)
        for (const auto& [width, height] : {std::pair{640u, 360u}, std::pair{1280u, 720u}}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(width) + "x" + std::to_string(height));
            scene::UiScreen page(*device, folder, "cmscrew");
            for (const auto& [id, text] : c.texts)
                page.setText(id, text);
            const std::string shown = play_testing::lineNumberShown(drawPage(page, width, height));
            if (*c.shown == '\0')
                EXPECT_EQ(shown, "");
            else
                EXPECT_EQ(shown.rfind(c.shown, 0), 0u) << shown;
        }
}

}  // namespace

// The play-throughs' player on a screen of the test's own, without a program: a key the keyboard
// has is sent and counted as taken; a key name the keyboard lacks fails the tap and is named. A
// stand-in for the program shows that a key taken and not acted on fails leaving the window. The
// look for a text line's number on every screenshot, on a page of the playable game drawn by the
// program's own window code at the play-throughs' window sizes.
#include "tests/app/play_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// A window of the test's own process plays the program: it shows the main menu's paper, counts
// the keys it is sent and writes the loop's report; when it acts on a key it shows the extras'
// paper and names them on top, else it stays. The key is pressed once: a key taken and dropped
// fails leave() at once, naming the window, and no second press hides it.
TEST(PlayFixture, AKeyTakenAndNotActedOnFailsLeavingTheWindow) {
    SKIP_WITHOUT_DISPLAY();
    for (const bool acts : {true, false}) {
        SCOPED_TRACE(acts ? "the program acts on the key" : "the program drops the key");
        const testing_support::PrivateDisplay screen;
        testing_support::X11User user(screen.name());
        ASSERT_TRUE(user.ready());
        testing_support::X11PaperWindow paper(screen.name(), testing_support::playableColour("mainmenu"));
        ASSERT_TRUE(paper.ready());
        const testing_support::TempDir dir;
        const std::string report = (dir.path() / "passes.txt").string();
        std::atomic<bool> stop = false;
        std::atomic<int> keysTaken = 0;
        std::thread program([&] {
            play::PassReport counts(report.c_str());
            std::string top = "mainmenu";
            while (!stop) {
                const int keys = paper.takeKeyEvents();
                keysTaken += keys;
                if (keys > 0 && acts && top == "mainmenu") {
                    top = "extras";
                    paper.paint(testing_support::playableColour("extras"));
                }
                counts.passed(keys, 0.05f, top);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        bool attached = false;
        for (int i = 0; i < 500 && !attached; ++i) {
            attached = user.attach(static_cast<int>(getpid()));
            if (!attached)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        bool left = false;
        std::string failure;
        if (attached) {
            const int pid = static_cast<int>(getpid());
            play_testing::Player player(user, play_testing::shotFolder("play-fixture"), report, pid);
            EXPECT_TRUE(player.waitFor("mainmenu"));
            left = player.leave("mainmenu", "Return");
            failure = player.failure;
        }
        stop = true;
        program.join();
        ASSERT_TRUE(attached) << "the stand-in's window never showed";
        EXPECT_EQ(keysTaken, 2) << "one press and its release, sent once";
        EXPECT_EQ(left, acts);
        if (acts) {
            EXPECT_EQ(failure, "");
        } else {
            EXPECT_NE(failure.find("took Return on mainmenu and did not act on it"), std::string::npos) << failure;
            EXPECT_NE(failure.find("the program is on \"mainmenu\""), std::string::npos) << failure;
        }
    }
}

class PlayFixtureGpu : public testing_support::GpuTest {};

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
            const gfx::Capture capture = drawInto(
                width, height, [&] { page.draw(*device, static_cast<float>(width), static_cast<float>(height), 1); });
            play_testing::Frame frame;
            frame.width = static_cast<int>(capture.width);
            frame.height = static_cast<int>(capture.height);
            for (std::size_t i = 0; i + 3 < capture.pixels.size(); i += 4)
                frame.rgb.insert(frame.rgb.end(), capture.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                                 capture.pixels.begin() + static_cast<std::ptrdiff_t>(i) + 3);
            const std::string shown = play_testing::lineNumberShown(frame);
            if (*c.shown == '\0')
                EXPECT_EQ(shown, "");
            else
                EXPECT_EQ(shown.rfind(c.shown, 0), 0u) << shown;
        }
}

}  // namespace

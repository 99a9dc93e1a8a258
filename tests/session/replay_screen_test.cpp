// The replay panel on a fixture "hud_replay" with the recording device: the race time per
// frame, the commands and keys with their press edges, hiding, and the state line, tooltip and
// hints it writes.
#include "session/replay_screen.h"

#include <gtest/gtest.h>

#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "tests/ui/ui_input_path.h"

namespace {

using platform::Key;
using testing_support::uiElement;

// Item indices of the fixture's "RP_MENU", in the game's order.
enum ReplayItem : int { kRew, kSlow, kPlay, kStop, kFf, kNextCar, kHide, kEject };

// Builds a small hud_replay layout on disk and drives panels made from it frame by frame, with
// keys going in through path and results read from the return value of update or from the screen's
// element states.
class ReplayScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        device.beginFrame(gfx::FrameParams{});
        std::vector<assets::UiElement> elements = {
            uiElement("Menu", "RP_MENU", 0, 0.8f, 1, 0.1f,
                      {"additem 0 0 rew 0", "additem 1 0 slow 0", "additem 2 0 play 0", "additem 3 0 stop 0",
                       "additem 4 0 ff 0", "additem 5 0 next_car 0", "additem 6 0 hide 0",
                       "additem 7 0 eject 0"}),
            uiElement("Box", "ATTRACT", 0, 0, 1, 1), uiElement("Box", "BACKGROUND", 0, 0, 1, 1),
            uiElement("Box", "RP_BOTTOMPANEL2", 0, 0.9f, 1, 0.1f, {"Transition slide_lr 1 0"})};
        // Gives every other id in kPanel a plain Text element, so that the tests can ask for each
        // one's visibility. The two skipped ids were built above with their own types and would
        // otherwise appear twice.
        for (const char* id : play::ReplayScreen::kPanel)
            if (std::string(id) != "RP_MENU" && std::string(id) != "RP_BOTTOMPANEL2")
                elements.push_back(uiElement("Text", id, 0, 0, 0.5f, 0.05f));
        assets::UiWindow layout;
        layout.elements = elements;
        game.window("hud_replay", layout);
        settings.gameFolder = game.write(dir).string();
        for (int i = 0; i < 1700; ++i)
            texts.push_back("line " + std::to_string(i));
    }

    std::unique_ptr<play::ReplayScreen> make(int cars) {
        return std::make_unique<play::ReplayScreen>(device, settings, texts, cars);
    }
    // One frame with exactly these keys down.
    int press(play::ReplayScreen& panel, std::initializer_list<Key> keys) {
        path.hold(keys);
        return panel.update(path.actions);
    }
    // Releases everything, then presses the keys on the next frame.
    int tap(play::ReplayScreen& panel, std::initializer_list<Key> keys) {
        // The empty frame gives the keys a fresh press edge. Without it a second tap of Return
        // would look like one long hold, and a new panel would ignore keys that were already down.
        // Its result is dropped.
        press(panel, {});
        return press(panel, keys);
    }
    // Sets the selection directly instead of by arrow keys, since a move has effects of its own,
    // such as ending fast-forward.
    void choose(play::ReplayScreen& panel, int item) { panel.screen->setSelected("RP_MENU", item); }
    int selected(play::ReplayScreen& panel) { return panel.screen->state("RP_MENU").selected; }
    void draw(play::ReplayScreen& panel) { panel.draw(device, 1280, 720, 0, 1.0f / 60, 0.5f); }

    testing_support::TempDir dir;
    testing_support::UiGame game;
    testing_support::RecordingDevice device;
    play::ScreenSettings settings;
    std::vector<std::string> texts;
    // One key state serves all panels of a test, so keys held for one panel are still down for the
    // next until a frame releases them.
    ui_testing::UiPath path;
};

TEST_F(ReplayScreenTest, RaceTimeFollowsThePlaySpeed) {
    auto panel = make(2);
    EXPECT_EQ(selected(*panel), kFf);  // starts on the fifth item
    const float dt = 0.02f;
    EXPECT_FLOAT_EQ(panel->raceSeconds(dt), dt);
    choose(*panel, kFf);
    EXPECT_EQ(tap(*panel, {Key::Return}), 0);
    EXPECT_FLOAT_EQ(panel->raceSeconds(dt), 15 * dt);
    // Slow replaces fast-forward instead of scaling it: 0.02 s becomes 0.005 s, not 15 * 0.25 *
    // 0.02 = 0.075 s.
    choose(*panel, kSlow);
    tap(*panel, {Key::Return});
    EXPECT_FLOAT_EQ(panel->raceSeconds(dt), 0.25f * dt);
    choose(*panel, kStop);
    tap(*panel, {Key::Return});
    EXPECT_FLOAT_EQ(panel->raceSeconds(dt), 0);
    tap(*panel, {Key::Return});  // stop toggles
    // Leaving stop gives normal speed, not the quarter speed that was chosen before it.
    EXPECT_FLOAT_EQ(panel->raceSeconds(dt), dt);

    choose(*panel, kFf);
    tap(*panel, {Key::Return});
    tap(*panel, {Key::Left});  // a move while fast-forwarding plays normally
    // The cursor went from item 4 to item 3, but landing on stop does not trigger it: time still
    // runs at normal speed.
    EXPECT_EQ(selected(*panel), kStop);
    EXPECT_FLOAT_EQ(panel->raceSeconds(dt), dt);
}

TEST_F(ReplayScreenTest, KeysHeldWhenTheMenuOpensActOnlyAfterARelease) {
    auto panel = make(2);
    choose(*panel, kRew);
    // Each of these keys would show if it got through: Return would rewind, Escape eject, Digit2
    // ask for the next car and Right move the selection. The second frame shows that holding on
    // does not let them in later.
    EXPECT_EQ(press(*panel, {Key::Return, Key::Escape, Key::Right, Key::Digit2}), 0);
    EXPECT_EQ(press(*panel, {Key::Return, Key::Escape, Key::Right, Key::Digit2}), 0);
    EXPECT_EQ(selected(*panel), kRew);

    // The pause menu closed with SELECT still down: holdKeys takes it as held.
    press(*panel, {});
    // Return goes down here without an update, so the panel has not seen the press. Unless
    // holdKeys records it, the next frame would take it for a new press and return kRewind.
    path.hold({Key::Return});
    panel->holdKeys(path.actions);
    EXPECT_EQ(press(*panel, {Key::Return}), 0);
    EXPECT_EQ(tap(*panel, {Key::Return}), play::ReplayScreen::kRewind);
}

TEST_F(ReplayScreenTest, CommandsAndKeysGiveTheirResults) {
    struct Case {
        const char* name;
        int item;
        bool stopped;
        std::initializer_list<Key> keys;
        int result;
    };
    // Stopping blocks both ways to the next car but neither eject nor rewind. When Digit2 and
    // Return arrive together, Digit2 is answered first: on the rewind item the result is
    // kNextCarKey, not kRewind.
    const Case cases[] = {
        {"back", kPlay, false, {Key::Escape}, play::ReplayScreen::kEject},
        {"back while stopped", kPlay, true, {Key::Escape}, play::ReplayScreen::kEject},
        {"eject", kEject, false, {Key::Return}, play::ReplayScreen::kEject},
        {"rewind", kRew, false, {Key::Return}, play::ReplayScreen::kRewind},
        {"rewind while stopped", kRew, true, {Key::Return}, play::ReplayScreen::kRewind},
        {"next car", kNextCar, false, {Key::Return}, play::ReplayScreen::kNextCarCommand},
        {"next car while stopped", kNextCar, true, {Key::Return}, 0},
        {"select 2", kPlay, false, {Key::Digit2}, play::ReplayScreen::kNextCarKey},
        {"select 2 while stopped", kPlay, true, {Key::Digit2}, 0},
        {"select 2 and select while stopped", kNextCar, true, {Key::Digit2, Key::Return}, 0},
        {"select 2 wins over select", kRew, false, {Key::Digit2, Key::Return}, play::ReplayScreen::kNextCarKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new panel for each case keeps stopped and the selection from carrying over; three cars
        // make sure that a refused next car is due to the stop.
        auto panel = make(3);
        panel->stopped = c.stopped;
        choose(*panel, c.item);
        EXPECT_EQ(tap(*panel, c.keys), c.result);
        // Rewinding also ends a stop, which the "rewind while stopped" case proves.
        if (c.result == play::ReplayScreen::kRewind) {
            EXPECT_FALSE(panel->stopped);
        }
    }
}

TEST_F(ReplayScreenTest, OneCarOrAStoppedReplayHidesTheHintsAndRefusesTheirKeys) {
    auto single = make(1);
    EXPECT_EQ(tap(*single, {Key::Digit2}), 0);
    draw(*single);
    EXPECT_FALSE(single->screen->visible("RP_NEXT_BUT"));
    EXPECT_FALSE(single->screen->visible("RP_NEXT_TEXT"));
    EXPECT_TRUE(single->screen->visible("RP_SEL_BUT"));

    auto panel = make(2);
    draw(*panel);
    // Shows the hint present with two cars running, so that its absence further down can only come
    // from the stop.
    EXPECT_TRUE(panel->screen->visible("RP_NEXT_BUT"));
    panel->stopped = true;
    choose(*panel, kHide);
    EXPECT_EQ(tap(*panel, {Key::Return}), 0);
    // The result 0 is not enough here, because an accepted hide returns 0 as well; the flag tells
    // the two apart.
    EXPECT_FALSE(panel->hidden);
    draw(*panel);
    for (const char* id : {"RP_NEXT_BUT", "RP_NEXT_TEXT", "RP_SEL_BUT", "RP_SEL_TEXT"})
        EXPECT_FALSE(panel->screen->visible(id)) << id;
    EXPECT_TRUE(panel->screen->visible("RP_MENU"));
}

TEST_F(ReplayScreenTest, AHiddenPanelOnlyComesBackOnSelectOrBack) {
    for (Key wake : {Key::Return, Key::Escape}) {
        auto panel = make(2);
        choose(*panel, kHide);
        EXPECT_EQ(tap(*panel, {Key::Return}), 0);
        ASSERT_TRUE(panel->hidden);
        // No draw comes between the press and this check, so the update itself has to hide the
        // elements.
        for (const char* id : play::ReplayScreen::kPanel)
            EXPECT_FALSE(panel->screen->visible(id)) << id;
        EXPECT_EQ(tap(*panel, {Key::Right}), 0);
        EXPECT_EQ(tap(*panel, {Key::Digit2}), 0);
        // The selection is still on hide, so waking with Return also checks that the same press
        // does not choose hide again.
        EXPECT_EQ(selected(*panel), kHide);
        EXPECT_EQ(tap(*panel, {wake}), 0);  // back ejects nothing while hidden
        EXPECT_FALSE(panel->hidden);
        for (const char* id : play::ReplayScreen::kPanel)
            EXPECT_TRUE(panel->screen->visible(id)) << id;
    }
}

TEST_F(ReplayScreenTest, DrawingWritesTheStateLineTooltipAndMeter) {
    auto panel = make(2);
    struct Case {
        bool stopped;
        bool fast;
        float speed;
        const char* info;
    };
    // The flags overlap on purpose to show which state wins: stopped comes before slow, and slow
    // before fast-forward. The last row has all three set and still reads the stopped text.
    const Case cases[] = {{false, false, 1, "line 504"},
                          {false, true, 1, "line 505"},
                          {false, true, 0.25f, "line 506"},
                          {true, true, 0.25f, "line 507"}};
    for (const Case& c : cases) {
        panel->stopped = c.stopped;
        panel->fastForward = c.fast;
        panel->speed = c.speed;
        draw(*panel);
        EXPECT_EQ(panel->screen->state("RP_INFO").text, c.info);
    }
    choose(*panel, kEject);
    // The last argument feeds the meter and is limited to its full value: 1.5 is stored as 1.
    panel->draw(device, 1280, 720, 0, 0, 1.5f);
    EXPECT_EQ(panel->screen->state("RP_TOOLTIP").text, "line 1656");
    EXPECT_FLOAT_EQ(panel->screen->state("RP_METER").value, 1);

    // A press ends the entry transitions at once; the panel still acts on it.
    panel->opened();
    // The slide_lr line on RP_BOTTOMPANEL2 is the fixture's only transition, so this check depends
    // on it.
    EXPECT_TRUE(panel->transitions->running());
    EXPECT_EQ(tap(*panel, {Key::Left}), 0);
    EXPECT_FALSE(panel->transitions->running());
    EXPECT_EQ(selected(*panel), kHide);

    // With ten texts index 504 is out of range, and the state line has to come out empty instead
    // of reading past the end.
    texts.resize(10);
    auto bare = make(2);
    draw(*bare);
    EXPECT_EQ(bare->screen->state("RP_INFO").text, "");
}

}  // namespace

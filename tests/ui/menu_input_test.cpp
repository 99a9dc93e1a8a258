// Menu input through the player's path: controls text, device snapshots, the "UI" actions, the
// key reader and the auto-repeat; and the UI sounds that drop quick repeats.
#include "ui/menu_input.h"

#include <gtest/gtest.h>

#include "tests/ui/ui_input_path.h"

namespace {

using frontend::UiCode;
using platform::Key;
using ui_testing::UiPath;

TEST(UiInput, PressesAndHeldDirectionsGiveOneCodeByPrecedence) {
    struct Case {
        const char* name;
        std::initializer_list<Key> keys;
        UiCode expected;
    };
    // From strongest to weakest the cases show select7, select6, select2; select3 before back;
    // back before select; select before a direction. Of two directions, left or right beats up or
    // down.
    const Case cases[] = {
        {"nothing", {}, UiCode::None},
        {"left over up", {Key::Up, Key::Left}, UiCode::Left},
        {"right over down", {Key::Down, Key::Right}, UiCode::Right},
        {"select", {Key::Return}, UiCode::Select},
        {"select over a direction", {Key::Return, Key::Down}, UiCode::Select},
        {"back over select", {Key::Return, Key::Escape}, UiCode::Back},
        {"back and back2 at once", {Key::Escape, Key::Backspace}, UiCode::Back},
        {"back2", {Key::Backspace}, UiCode::Back},
        {"select3 over back", {Key::Digit3, Key::Escape}, UiCode::Select3},
        {"select6 over select2", {Key::Digit2, Key::Digit6}, UiCode::Select6},
        {"select7 over everything", {Key::Digit7, Key::Digit6, Key::Escape, Key::Return, Key::Left}, UiCode::Select7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new path for each case, so that no key counts as held from the case before.
        UiPath path;
        EXPECT_EQ(path.step(c.keys), c.expected);
    }
}

TEST(UiInput, PressesFireOnceAndHoldAllSwallowsAKeyStillDown) {
    UiPath path;
    EXPECT_EQ(path.step({Key::Return}), UiCode::Select);
    EXPECT_EQ(path.step({Key::Return}), UiCode::None);
    const frontend::UiKeys both = path.hold({Key::Escape, Key::Backspace});
    EXPECT_TRUE(both.back);

    // Done by hand and not through hold(), because holdAll() must see the press before the reader
    // does. It marks Return as already down, so the press is swallowed until the key has been let
    // go and pressed again. Without it the next hold() would report a select.
    path.devices.keys[static_cast<int>(Key::Return)] = true;
    path.actions.update(path.devices, UiPath::kStep);
    path.reader.holdAll(path.actions);
    EXPECT_FALSE(path.hold({Key::Return}).select);
    EXPECT_FALSE(path.hold({Key::Return}).select);
    EXPECT_FALSE(path.hold({}).select);
    EXPECT_TRUE(path.hold({Key::Return}).select);
}

TEST(UiInput, HeldDirectionRepeatsAfterAQuarterSecondThenEvery75Milliseconds) {
    UiPath path;
    std::vector<float> fired;
    // Sixty steps make one second. The first repeat waits 0.25 s, or 15 steps, and the later ones
    // 0.075 s, or 4.5 steps, which whole steps round up.
    for (int i = 0; i < 60; ++i)
        if (path.step({Key::Down}) == UiCode::Down)
            fired.push_back(static_cast<float>(i) * UiPath::kStep);
    ASSERT_GE(fired.size(), 5u);
    EXPECT_FLOAT_EQ(fired[0], 0);
    // Whole steps: the timer runs out on one step and the code comes on the next.
    EXPECT_NEAR(fired[1] - fired[0], 0.25f + UiPath::kStep, 1.5f * UiPath::kStep);
    for (std::size_t i = 2; i < fired.size(); ++i)
        EXPECT_NEAR(fired[i] - fired[i - 1], 0.075f + UiPath::kStep, 1.5f * UiPath::kStep) << i;

    // Letting go for one step resets the repeat.
    EXPECT_EQ(path.step({}), UiCode::None);
    EXPECT_EQ(path.input.lastDirection, UiCode::None);
    EXPECT_EQ(path.step({Key::Down}), UiCode::Down);
    // A direction pressed anew starts with the long wait again, not with the short one between
    // repeats.
    EXPECT_FLOAT_EQ(path.input.repeatTimer, 0.25f);

    // A press wins the code while the direction's timer still starts.
    UiPath pressed;
    EXPECT_EQ(pressed.step({Key::Down, Key::Return}), UiCode::Select);
    EXPECT_FLOAT_EQ(pressed.input.repeatTimer, 0.25f);
    EXPECT_EQ(pressed.input.lastDirection, UiCode::Down);
}

TEST(UiInput, ANewDirectionWaitsForTheRunningTimer) {
    frontend::UiInput input;
    frontend::UiKeys keys;
    keys.up = true;
    // Up sets the timer to 0.25. The next step leaves 0.15, the one of 0.2 uses that up without
    // giving a code, and Down fires on the step after. Being a new direction, it sets the long
    // wait again.
    EXPECT_EQ(input.step(keys, 0.1f), UiCode::Up);
    keys.up = false;
    keys.down = true;
    EXPECT_EQ(input.step(keys, 0.1f), UiCode::None);
    EXPECT_EQ(input.step(keys, 0.2f), UiCode::None);  // the timer runs out on this step
    EXPECT_EQ(input.step(keys, 0.01f), UiCode::Down);
    EXPECT_FLOAT_EQ(input.repeatTimer, 0.25f);
}

TEST(UiSounds, TheSameNameWithin50MillisecondsPlaysOnce) {
    std::vector<std::string> played;
    frontend::UiSounds sounds;
    sounds.play("CLICK");  // no sink yet: the time is still kept
    sounds.sink = [&](const std::string& name) { played.push_back(name); };
    sounds.clock = 0.04;
    sounds.play("click");
    EXPECT_TRUE(played.empty());
    // Exactly 50 ms after the first call is late enough; 40 ms was not.
    sounds.clock = 0.05;
    sounds.play("click");
    EXPECT_EQ(played, (std::vector<std::string>{"click"}));
    played.clear();
    sounds.clock = 1;
    sounds.play("CLICK");
    // 40 ms after "CLICK", and the case of the name makes no difference, so this one is dropped.
    // "Slide" has a time of its own and plays at the same moment.
    sounds.clock = 1.04;
    sounds.play("click");
    sounds.play("Slide");
    sounds.clock = 1.09;
    sounds.play("Click");
    EXPECT_EQ(played, (std::vector<std::string>{"CLICK", "Slide", "Click"}));
}

}  // namespace

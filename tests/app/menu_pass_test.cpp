// The main loop's pass logic: fixed menu steps at any frame rate, the capped frame time,
// typing, the pulled-out pad and the choice of the pending race.
#include "app/menu_pass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using play::MenuSteps;
using play::PickedRace;
using play::RaceSource;

// What the callback got in one menu step, kept so that a test can count codes and press edges
// after all passes have run.
struct StepSeen {
    frontend::UiCode code;
    bool pressed;
};

// The devices with one key down, or nothing down.
platform::Devices keyDown(platform::Key key, bool down = true) {
    // Fresh devices hold no pads or sticks here, so a single entry of the key table is the only
    // thing that can differ between two results.
    platform::Devices devices;
    devices.keys[static_cast<int>(key)] = down;
    return devices;
}

// Runs `passes` passes of 1/rate s with SELECT pressed in the first only.
std::vector<StepSeen> runSelectOnce(int rate, int passes) {
    MenuSteps steps;
    std::vector<StepSeen> seen;
    for (int i = 0; i < passes; ++i) {
        frontend::UiKeys keys;
        keys.select = i == 0;
        // The key is down in the first pass only, so at 144 passes a second it is up again before
        // a step is due; the press must be remembered across passes to be seen at all.
        steps.pass(keys, keyDown(platform::Key::Return, i == 0), 1.0f / static_cast<float>(rate),
                   [&seen](frontend::UiCode code, const frontend::UiKeys&, bool pressed, bool, float dt) {
                       EXPECT_FLOAT_EQ(dt, play::kMenuStep);
                       seen.push_back({code, pressed});
                   });
    }
    return seen;
}

TEST(MenuSteps, OnePressSelectsOnceAtAnyFrameRate) {
    // The rates cover both directions: at 30 a pass holds about two steps, so the press must not
    // be handed out twice; at 144 a step needs about three passes, so it must not be lost.
    for (const int rate : {30, 60, 144}) {
        SCOPED_TRACE(rate);
        const std::vector<StepSeen> seen = runSelectOnce(rate, rate);
        int selects = 0;
        int edges = 0;
        for (const StepSeen& step : seen) {
            selects += step.code == frontend::UiCode::Select;
            edges += step.pressed;
        }
        EXPECT_EQ(selects, 1);
        EXPECT_EQ(edges, 1);
        // One second of passes is about sixty steps, whatever the rate.
        EXPECT_GE(seen.size(), 59u);
        EXPECT_LE(seen.size(), 60u);
    }
}

TEST(MenuSteps, PressBetweenStepsWaitsForTheNextStep) {
    MenuSteps steps;
    int calls = 0;
    frontend::UiCode first = frontend::UiCode::None;
    const auto record = [&](frontend::UiCode code, const frontend::UiKeys&, bool, bool, float) {
        // Only the first step's code is kept, so a later step reporting None could not hide it.
        if (calls++ == 0)
            first = code;
    };
    frontend::UiKeys back;
    back.back = true;
    // The return value is the number of steps run. One pass of 1/144 s is about 6.9 ms and two are
    // 13.9 ms, both short of a step; the third reaches 20.8 ms and runs one.
    EXPECT_EQ(steps.pass(back, keyDown(platform::Key::Escape), 1.0f / 144, record), 0);
    EXPECT_EQ(steps.pass({}, {}, 1.0f / 144, record), 0);
    EXPECT_EQ(steps.pass({}, {}, 1.0f / 144, record), 1);
    EXPECT_EQ(first, frontend::UiCode::Back);
    // The step that delivered the press must also clear it, or the next step would go back a
    // second time.
    EXPECT_FALSE(steps.pendingKeys.back);
    EXPECT_FALSE(steps.pendingAnyEdge);
}

// A press is anything going down, also while something else is still held; a key, button or
// pad that stays down is no new press.
TEST(MenuSteps, AnythingGoingDownIsAPressAlsoWhileSomethingElseIsHeld) {
    platform::Devices nothing;
    platform::Devices escape = keyDown(platform::Key::Escape);
    platform::Devices escapeAndReturn = escape;
    escapeAndReturn.keys[static_cast<int>(platform::Key::Return)] = true;
    platform::Devices pad;
    pad.gamepads.resize(1);
    platform::Devices padButton = pad;
    padButton.gamepads[0].buttons[0] = true;
    platform::Devices stick;
    stick.joysticks.push_back({});
    stick.joysticks[0].buttons = {false, false};
    platform::Devices stickButton = stick;
    stickButton.joysticks[0].buttons[1] = true;
    platform::Devices secondPadButton = padButton;
    // The first pad's button is held before and after, so the expected press can come only from
    // the pad that was not there before.
    secondPadButton.gamepads.push_back(padButton.gamepads[0]);
    const struct {
        const char* what;
        // The rows refer to the devices above instead of copying them, so those locals must stay
        // alive and unchanged while the cases run.
        const platform::Devices& before;
        const platform::Devices& now;
        bool pressed;
    } cases[] = {
        {"a key", nothing, escape, true},
        {"a key while another is held", escape, escapeAndReturn, true},
        {"a key still held", escapeAndReturn, escapeAndReturn, false},
        {"a key let go while another is held", escapeAndReturn, escape, false},
        {"a pad's button", pad, padButton, true},
        {"a pad's button still held", padButton, padButton, false},
        {"a pad connected with a button down", padButton, secondPadButton, true},
        {"a stick's button", stick, stickButton, true},
        {"a stick connected with a button down", nothing, stickButton, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MenuSteps steps;
        // This pass takes a whole step to make the earlier devices the known state. Whatever edge
        // they cause themselves is used up here and cannot be mistaken for the one under test.
        steps.pass({}, c.before, play::kMenuStep, [](frontend::UiCode, const frontend::UiKeys&, bool, bool, float) {});
        bool pressed = false;
        steps.pass({}, c.now, play::kMenuStep,
                   [&](frontend::UiCode, const frontend::UiKeys&, bool edge, bool, float) { pressed = edge; });
        EXPECT_EQ(pressed, c.pressed);
    }
}

TEST(MenuSteps, AHitchCountsAsATenthOfASecond) {
    const float dt = play::frameSeconds(std::chrono::seconds(2));
    EXPECT_FLOAT_EQ(dt, play::kLongestFrame);
    EXPECT_FLOAT_EQ(play::frameSeconds(std::chrono::milliseconds(20)), 0.02f);
    // The leftover time of the passes before decides between five and six steps, never more.
    for (const float leftover : {0.0f, 0.005f, 0.01f, 0.0166f}) {
        MenuSteps steps;
        // The leftover is set directly instead of being built up by earlier passes; each value is
        // below one step, as a finished pass leaves it.
        steps.stepTime = leftover;
        const int ran = steps.pass({}, {}, dt, [](frontend::UiCode, const frontend::UiKeys&, bool, bool, float) {});
        EXPECT_GE(ran, 5) << leftover;
        EXPECT_LE(ran, 6) << leftover;
        // Less than a step may remain, otherwise the time of a hitch would pile up and run extra
        // steps in later passes.
        EXPECT_LT(steps.stepTime, play::kMenuStep);
    }
}

TEST(Typing, ShiftGivesCapitalsDigitsStayAndAHeldKeyTypesOnce) {
    using platform::Key;
    // The keys go in as a table of flags, so the order of pressing is lost and the typed text
    // follows the order of the table. Keys without a character, such as F1 or the keypad's 5, add
    // nothing.
    const struct {
        std::vector<Key> down;
        std::string typed;
    } cases[] = {
        {{Key::A}, "a"},
        {{Key::LeftShift, Key::A, Key::Z}, "AZ"},
        {{Key::RightShift, Key::Digit1}, "1"},
        {{Key::Digit0, Key::Digit9}, "09"},
        {{Key::Space, Key::Backspace}, std::string(" ") + char(8)},
        {{Key::F1, Key::Return, Key::Comma, Key::Keypad5}, ""},
    };
    for (const auto& c : cases) {
        play::Typing typing;
        // The braces set every flag to false; without them the keys not listed in the case would
        // hold indeterminate values.
        std::array<bool, platform::kKeyCount> keys{};
        for (const Key key : c.down)
            keys[static_cast<int>(key)] = true;
        EXPECT_EQ(typing.type(keys), c.typed);
        // Still held: nothing more until released and pressed again.
        EXPECT_EQ(typing.type(keys), "");
        // An empty table means all keys are up. This call makes the object forget the held keys,
        // which is why the same keys type again in the next one.
        EXPECT_EQ(typing.type({}), "");
        EXPECT_EQ(typing.type(keys), c.typed);
    }
}

TEST(PadWatch, OnlyAPadInUseThatGoesAwayCounts) {
    const struct {
        std::size_t before;
        std::size_t after;
        bool promptPad;
        bool lost;
    } cases[] = {
        {1, 0, true, true},
        {2, 1, true, true},
        {1, 0, false, false},  // the keyboard was used last
        {0, 1, true, false},
        {1, 1, true, false},
    };
    for (const auto& c : cases) {
        play::PadWatch watch;
        // The first call only gives the watch its starting count, so its result is ignored; a loss
        // is judged against the count of the call before.
        watch.lost(c.before, c.promptPad);
        EXPECT_EQ(watch.lost(c.after, c.promptPad), c.lost) << c.before << " -> " << c.after;
    }
}

TEST(PendingRace, TheFirstRuleAskedForDecides) {
    // The three numbers differ, so the number picked tells which spec was used. The test drive and
    // the career event share this race, and there the source tells them apart.
    game::career::CareerRace built;
    built.spec.number = 7;
    game::RaceSpec custom;
    custom.number = 3;
    game::RaceSpec arcade;
    arcade.number = 5;
    using State = PickedRace::State;
    // Each row sets more than one request where it can, to show the order: test drive, career
    // event, custom, arcade. A request for an unbuilt test drive or career race waits, and a
    // custom one without its spec gives nothing; neither falls through to the arcade race.
    const struct {
        const char* name;
        play::PendingRaces pending;
        State state;
        RaceSource source;
        int number;  // the picked spec's, -1 none
    } cases[] = {
        {"test drive", {.testDrive = true, .testDriveRace = &built, .careerEvent = true, .arcadeSpec = &arcade},
         State::Start, RaceSource::TestDrive, 7},
        {"test drive not built", {.testDrive = true, .arcadeSpec = &arcade}, State::Wait, RaceSource::TestDrive, -1},
        {"career event", {.careerEvent = true, .careerRace = &built, .custom = true, .customSpec = &custom},
         State::Start, RaceSource::CareerEvent, 7},
        {"career event not built", {.careerEvent = true, .arcadeSpec = &arcade}, State::Wait,
         RaceSource::CareerEvent, -1},
        {"custom", {.custom = true, .customSpec = &custom, .arcadeSpec = &arcade}, State::Start, RaceSource::Custom, 3},
        {"custom without a spec", {.custom = true, .arcadeSpec = &arcade}, State::Nothing, RaceSource::Custom, -1},
        {"arcade", {.arcadeSpec = &arcade}, State::Start, RaceSource::Arcade, 5},
        {"nothing", {}, State::Nothing, RaceSource::Arcade, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PickedRace picked = play::pickPendingRace(c.pending);
        EXPECT_EQ(picked.state, c.state);
        EXPECT_EQ(picked.source, c.source);
        // The spec is null unless a race can start, so -1 stands for null and checks that Wait and
        // Nothing carry none.
        EXPECT_EQ(picked.spec ? picked.spec->number : -1, c.number);
    }
}

}  // namespace

/*
 * Checks how raw device state becomes named action values. Each test builds a set from action maps
 * and a seat, fills a Devices snapshot by hand, calls update with the frame time and then reads
 * value and active by action name. Values change in update, so a changed snapshot has no effect
 * until the next call. The prompt tracker is fed the same snapshots to decide which device's
 * prompts to show, and the last test takes the whole path through a real window and SDL events.
 */
#include "platform/input_actions.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "platform/window.h"
#include "tests/support/display.h"
#include "tests/support/virtual_gamepad.h"

namespace {

using input::Actions;
using input::ActionMap;
using input::Binding;
using input::Control;
using platform::GamepadFamily;

Control key(platform::Key k) { return {Control::Key, static_cast<int>(k)}; }
Control padAxis(int i) { return {Control::PadAxis, i}; }
Control padButton(int i) { return {Control::PadButton, i}; }

// With two controls, the first pulls the value towards -1 and the second towards 1. Leaving the
// second at its default makes a one-control binding.
Binding bind(const std::string& action, Control control, Control control2 = {}) {
    Binding b;
    b.action = action;
    b.control = control;
    b.control2 = control2;
    return b;
}

// A snapshot with one connected pad, its sticks and buttons untouched, for the test to fill in.
platform::Devices onePad(GamepadFamily family = GamepadFamily::Xbox) {
    platform::Devices devices;
    devices.gamepads.resize(1);
    devices.gamepads[0].family = family;
    return devices;
}

void hold(platform::Devices& devices, platform::Key k, bool down = true) {
    devices.keys[static_cast<int>(k)] = down;
}

// Wraps the bindings in a single map and selects it by the same name. The default seat reads the
// keyboard, the first pad and the joysticks.
Actions driving(std::vector<Binding> bindings) {
    return Actions({ActionMap{"DRIVER1", std::move(bindings), {}}}, "DRIVER1", input::Seat{});
}

TEST(Actions, TwoKeysMakeOneAxis) {
    // Left gives -1 and Right 1; holding both cancels to 0 instead of letting one key win.
    Actions set = driving({bind("STEER", key(platform::Key::Left), key(platform::Key::Right))});
    struct Case {
        bool left, right;
        float value;
    };
    for (Case c : {Case{false, true, 1}, Case{true, false, -1}, Case{true, true, 0}, Case{false, false, 0}}) {
        platform::Devices devices;
        hold(devices, platform::Key::Left, c.left);
        hold(devices, platform::Key::Right, c.right);
        set.update(devices, 0.016);
        EXPECT_EQ(set.value("STEER"), c.value) << c.left << c.right;
    }
}

TEST(Actions, EqualMagnitudesKeepTheEarliestBinding) {
    // The stick reads -1 and the key pair 1, equal in size. The stick is bound first, so its value
    // stays; swapping the two bindings would change the result.
    Actions set = driving({bind("STEER", padAxis(0)), bind("STEER", key(platform::Key::Left), key(platform::Key::Right))});
    platform::Devices devices = onePad();
    devices.gamepads[0].axes[0] = -1;
    hold(devices, platform::Key::Right);
    set.update(devices, 0.016);
    EXPECT_EQ(set.value("STEER"), -1);
    EXPECT_TRUE(set.active("STEER"));
}

// Past the dead zone d a reading r becomes (r - d) / (1 - d), with its sign kept, so the value
// rises from 0 without a jump and still reaches 1. With d = 0.1, a reading of 0.64 gives 0.54 /
// 0.9 = 0.6. A binding's dead zone of 0 stands for the default of its axis.
TEST(Actions, DeadZonesRescaleTheRestOfTheRange) {
    struct Case {
        int axis;
        float deadzone;
        float reading;
        float value;
        bool on;
    };
    const Case cases[] = {
        {0, 0, 0.2f, 0, false},
        {0, 0, 0.5f, 0.3425f, false},
        {0, 0, 0.62f, 0.5003f, true},
        {1, 0, -0.62f, -0.5003f, true},
        {2, 0, 0.26f, 0, false},  // the right stick's default is 8689/32767
        {3, 0, 0.27f, 0.0066f, false},
        {0, 0.1f, 0.64f, 0.6f, true},
        {4, 0, 0.1f, 0.1f, false},  // triggers have no default dead zone
        {5, 0, 0.5f, 0.5f, true},
        {0, 0, 1.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        Binding b = bind("A", padAxis(c.axis));
        b.deadzone = c.deadzone;
        Actions set = driving({b});
        platform::Devices devices = onePad();
        devices.gamepads[0].axes[c.axis] = c.reading;
        set.update(devices, 0.016);
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " reading " << c.reading);
        EXPECT_NEAR(set.value("A"), c.value, 1e-4);
        EXPECT_EQ(set.active("A"), c.on);
    }
}

TEST(Actions, SignKeepsOneDirection) {
    Binding up = bind("UP", padAxis(1));
    // A sign keeps one half of the axis and returns it as a positive amount. At -1 the binding
    // with sign 1 reads 0 and the one with sign -1 reads 1.
    up.sign = 1;
    Binding down = bind("DOWN", padAxis(1));
    down.sign = -1;
    Actions set = driving({up, down});
    platform::Devices devices = onePad();
    devices.gamepads[0].axes[1] = -1;
    set.update(devices, 0.016);
    EXPECT_EQ(set.value("UP"), 0);
    EXPECT_EQ(set.value("DOWN"), 1);
}

TEST(Actions, AttackAndDecayMoveTheValueAtTheirRates) {
    Binding b = bind("THROTTLE", key(platform::Key::Up));
    // Rates are in units per second. At 0.1 seconds per update, attack adds 0.4 and decay takes
    // off 0.8.
    b.attack = 4;
    b.decay = 8;
    Actions set = driving({b});
    platform::Devices devices;
    hold(devices, platform::Key::Up);
    // The third step would reach 1.2 but stops at the target of 1. On release the value goes from
    // 1 to 0.2 and then stops at 0 instead of passing below it.
    for (float expected : {0.4f, 0.8f, 1.0f, 1.0f}) {
        set.update(devices, 0.1);
        EXPECT_NEAR(set.value("THROTTLE"), expected, 1e-6);
    }
    hold(devices, platform::Key::Up, false);
    for (float expected : {0.2f, 0.0f}) {
        set.update(devices, 0.1);
        EXPECT_NEAR(set.value("THROTTLE"), expected, 1e-6);
    }
}

TEST(Actions, OneShotIsActiveOnTheFirstFrameOnly) {
    Binding b = bind("SHIFT_UP", key(platform::Key::A));
    b.oneShot = true;
    // The same key is also bound without oneShot, to show that the key stays down while the
    // one-shot action goes quiet.
    Actions set = driving({b, bind("HELD", key(platform::Key::A))});
    platform::Devices devices;
    hold(devices, platform::Key::A);
    const bool expected[] = {true, false, false};
    for (bool e : expected) {
        set.update(devices, 0.016);
        EXPECT_EQ(set.active("SHIFT_UP"), e);
        EXPECT_TRUE(set.active("HELD"));
    }
    // The one-shot needs an update that sees the key up before it can fire again; a release and
    // press between two updates would be missed.
    hold(devices, platform::Key::A, false);
    set.update(devices, 0.016);
    EXPECT_FALSE(set.active("SHIFT_UP"));
    hold(devices, platform::Key::A);
    set.update(devices, 0.016);
    EXPECT_TRUE(set.active("SHIFT_UP"));
}

TEST(Actions, NintendoSouthAndEastTradePlacesInTheMenuSetOnly) {
    std::vector<ActionMap> maps = {ActionMap{"UI", {bind("SELECT", padButton(0))}, {}},
                                   ActionMap{"DRIVER1", {bind("SELECT", padButton(0))}, {}}};
    // Both sets hold the same binding and differ just in the map they select. The swap is switched
    // on by the set's name, UI.
    Actions menu(maps, "UI", input::Seat{});
    Actions drive(maps, "DRIVER1", input::Seat{});
    EXPECT_TRUE(menu.menuSwap);
    EXPECT_FALSE(drive.menuSwap);
    for (GamepadFamily family : {GamepadFamily::Nintendo, GamepadFamily::Xbox}) {
        platform::Devices devices = onePad(family);
        // East is held while both sets bind button 0, the south one. On a Nintendo pad the menu
        // set reads east in its place and becomes active; the driving set does not.
        devices.gamepads[0].buttons[1] = true;  // east
        menu.update(devices, 0.016);
        drive.update(devices, 0.016);
        EXPECT_EQ(menu.active("SELECT"), family == GamepadFamily::Nintendo);
        EXPECT_FALSE(drive.active("SELECT"));
    }
    using B = platform::GamepadButton;
    EXPECT_EQ(input::menuButton(B::South, GamepadFamily::Nintendo), B::East);
    EXPECT_EQ(input::menuButton(B::East, GamepadFamily::Nintendo), B::South);
    EXPECT_EQ(input::menuButton(B::North, GamepadFamily::Nintendo), B::North);
    EXPECT_EQ(input::menuButton(B::South, GamepadFamily::PlayStation), B::South);
}

// Lists the indexes just past each array and below zero, and a control kind that does not exist.
// These must read as 0, since bindings may name controls that the connected devices lack.
TEST(Actions, MissingDevicesAndIndexesOutsideTheirArraysReadZero) {
    const Control controls[] = {
        {Control::Key, 83},       {Control::Key, -1},     {Control::PadAxis, 6},
        {Control::PadAxis, -1},   {Control::PadButton, 15}, {Control::PadButton, -2},
        {Control::JoyAxis, 2},    {Control::JoyAxis, -1},   {Control::JoyButton, 1},
        {Control::JoyButton, -1}, {static_cast<Control::Kind>(9), 0},
    };
    platform::Devices devices = onePad();
    // Everything that exists is held down or at full deflection, so an index wrongly clamped into
    // range would give a value other than 0.
    devices.keys.fill(true);
    devices.gamepads[0].axes.fill(1);
    devices.gamepads[0].buttons.fill(true);
    devices.joysticks.push_back(platform::Joystick{"wheel", {1, 1}, {true}});
    for (const Control& c : controls) {
        Actions set = driving({bind("A", c)});
        set.update(devices, 0.016);
        EXPECT_EQ(set.value("A"), 0) << c.kind << " " << c.index;
    }
    // A seat whose pad index is past the connected pads reads no pad at all.
    Actions second({ActionMap{"DRIVER1", {bind("A", padButton(0))}, {}}}, "DRIVER1", input::Seat{true, 1, true});
    second.update(devices, 0.016);
    EXPECT_EQ(second.value("A"), 0);
}

TEST(Actions, JoysticksAreAskedInOrderByWhoHasTheControl) {
    platform::Devices devices;
    // The pedals have one axis and one button, the wheel two of each. Index 0 is therefore
    // answered by the pedals, even at rest, and index 1 by the wheel. The order of the joysticks
    // matters as much as their readings.
    devices.joysticks.push_back(platform::Joystick{"pedals", {0.25f}, {false}});
    devices.joysticks.push_back(platform::Joystick{"wheel", {0.5f, -0.75f}, {true, true}});
    Actions set = driving({bind("AXIS0", {Control::JoyAxis, 0}), bind("AXIS1", {Control::JoyAxis, 1}),
                           bind("BUTTON0", {Control::JoyButton, 0}), bind("BUTTON1", {Control::JoyButton, 1})});
    set.update(devices, 0.016);
    EXPECT_EQ(set.value("AXIS0"), 0.25f);
    EXPECT_EQ(set.value("AXIS1"), -0.75f);
    EXPECT_EQ(set.value("BUTTON0"), 0);  // the first joystick decides
    EXPECT_EQ(set.value("BUTTON1"), 1);

    // The last seat flag turns joysticks off for this seat, so the same axis now reads 0.
    Actions off({ActionMap{"DRIVER1", {bind("AXIS0", {Control::JoyAxis, 0})}, {}}}, "DRIVER1",
                input::Seat{true, 0, false});
    off.update(devices, 0.016);
    EXPECT_EQ(off.value("AXIS0"), 0);
}

TEST(Actions, SetJoinsEveryMapOfItsNameAndKnowsOnlyTheirActions) {
    // Two maps share the name UI, with another between them. Their three bindings join into one
    // set, while names lists each action once and in sorted order, although UP is bound twice.
    std::vector<ActionMap> maps = {ActionMap{"UI", {bind("UP", key(platform::Key::Up))}, {}},
                                   ActionMap{"DRIVER1", {bind("STEER", padAxis(0))}, {}},
                                   ActionMap{"UI", {bind("BACK", key(platform::Key::Escape)),
                                                    bind("UP", padButton(11))}, {}}};
    Actions set(maps, "UI", input::Seat{});
    EXPECT_EQ(set.names(), (std::vector<std::string>{"BACK", "UP"}));
    EXPECT_EQ(set.bound.size(), 3u);
    EXPECT_FALSE(set.active("UP"));  // not updated yet
    platform::Devices devices = onePad();
    devices.gamepads[0].buttons[11] = true;
    set.update(devices, 0.016);
    EXPECT_TRUE(set.active("UP"));
    // An action outside the chosen maps reads as 0 and inactive, not as an error, so a misspelt
    // name goes unnoticed. Map names are matched by exact case, as the last check shows.
    EXPECT_EQ(set.value("STEER"), 0);
    EXPECT_FALSE(set.active("STEER"));
    EXPECT_TRUE(Actions(maps, "ui", input::Seat{}).names().empty());
}

TEST(PromptDeviceTracker, FollowsTheDeviceTouchedLast) {
    input::PromptDeviceTracker tracker;
    EXPECT_FALSE(tracker.device.pad);

    // No keyboard and a PlayStation pad: the pad from the first update.
    platform::Devices devices = onePad(GamepadFamily::PlayStation);
    devices.keyboard = false;
    // The result of update tells whether the prompts must change, not whether there was input.
    EXPECT_TRUE(tracker.update(devices));
    EXPECT_TRUE(tracker.device.pad);
    EXPECT_EQ(tracker.device.family, GamepadFamily::PlayStation);

    // A key and a pad button in the same frame: the pad wins.
    devices.keyboard = true;
    hold(devices, platform::Key::A);
    devices.gamepads[0].buttons[0] = true;
    // The pad wins over the key, but it was already the current device, so nothing changes.
    EXPECT_FALSE(tracker.update(devices));
    EXPECT_TRUE(tracker.device.pad);

    // A fresh key press turns to the keyboard; keys still held do not count again.
    hold(devices, platform::Key::B);
    EXPECT_TRUE(tracker.update(devices));
    EXPECT_FALSE(tracker.device.pad);
    EXPECT_FALSE(tracker.update(devices));

    // A second pad pushed past half scale, of another family; a held button is not fresh.
    devices.gamepads.resize(2);
    devices.gamepads[1].family = GamepadFamily::Nintendo;
    // A stick counts once its reading passes half scale in either direction; -0.6 does.
    devices.gamepads[1].axes[3] = -0.6f;
    EXPECT_TRUE(tracker.update(devices));
    EXPECT_EQ(tracker.device.family, GamepadFamily::Nintendo);
    // Letting go is not a touch. Button 0 must be seen up in one update before its next press is
    // fresh. The second pad's stick is still at -0.6 by then, and being held it does not compete
    // with the new press.
    devices.gamepads[0].buttons[0] = false;
    EXPECT_FALSE(tracker.update(devices));
    devices.gamepads[0].buttons[0] = true;
    EXPECT_TRUE(tracker.update(devices));  // same pad flag, other family
    EXPECT_EQ(tracker.device.family, GamepadFamily::PlayStation);
}

// Through the real window: pushed key events and a virtual SDL gamepad reach named actions.
TEST(ActionsOnSdl, VirtualGamepadAndKeyboardReachNamedActions) {
    SKIP_WITHOUT_DISPLAY();
    auto window = platform::createWindow("actions", 160, 120, false);
    platform::InputState state;
    // Handles the events already waiting from the window's creation before the test sends its own.
    window->pollEvents(state);

    SDL_JoystickID id = testing_support::attachVirtualGamepad();
    ASSERT_NE(id, 0u) << SDL_GetError();
    SDL_Joystick* joystick = SDL_OpenJoystick(id);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();

    std::vector<ActionMap> maps = {ActionMap{
        "DRIVER1",
        {bind("STEER", padAxis(0)), bind("THROTTLE", padAxis(1)), bind("NITRO", padButton(0)),
         bind("STEER", key(platform::Key::Left), key(platform::Key::Right))},
        {}}};
    Actions set(maps, "DRIVER1", input::Seat{});

    SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTX, 32767);
    // SDL counts down as positive on this axis. The window's snapshot turns it round, so pushing
    // up gives 1.
    SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTY, -32768);  // pushed up
    SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_SOUTH, true);
    window->pollEvents(state);
    // The snapshot must be taken after pollEvents, which brings in the new device state; the
    // action set itself does not talk to SDL.
    set.update(window->devices(), 0.016);
    EXPECT_FLOAT_EQ(set.value("STEER"), 1);
    EXPECT_FLOAT_EQ(set.value("THROTTLE"), 1);
    EXPECT_TRUE(set.active("NITRO"));

    // The stick returns to the centre first. At full deflection it would tie with the key, and as
    // the earlier binding it would win.
    SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTX, 0);
    SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTY, 0);
    SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_SOUTH, false);
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.scancode = SDL_SCANCODE_LEFT;
    event.key.key = SDLK_LEFT;
    event.key.down = true;
    ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    window->pollEvents(state);
    set.update(window->devices(), 0.016);
    EXPECT_FLOAT_EQ(set.value("STEER"), -1);
    EXPECT_FLOAT_EQ(set.value("THROTTLE"), 0);
    EXPECT_FALSE(set.active("NITRO"));

    // The handle is closed before its device is detached, and the next poll lets the window notice
    // that the pad is gone. No key-up was pushed for Left, yet STEER is expected at 0 here, so the
    // test counts on the pushed key press not lasting into this poll.
    SDL_CloseJoystick(joystick);
    SDL_DetachVirtualJoystick(id);
    window->pollEvents(state);
    set.update(window->devices(), 0.016);
    EXPECT_EQ(set.value("STEER"), 0);
}

}  // namespace

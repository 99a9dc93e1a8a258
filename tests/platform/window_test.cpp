/*
 * Drives the platform window through SDL's own inputs and checks what a poll makes of them. Events
 * pushed on SDL's queue, virtual joysticks and real key presses sent through a private X server go
 * in. A poll then turns them into two results: the per-poll flags and sums in an InputState, and
 * the snapshot of held keys and pads returned by devices(). SDL's queue, hints and environment
 * belong to the whole process, so the tests drain or restore what they change. The last tests
 * check logging, the platform's names and the choice of the settings folder.
 */
#include "platform/window.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/display.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_keys.h"

namespace {

using platform::GamepadAxis;
using platform::GamepadButton;
using platform::Key;

// Tests built on this fixture feed a hidden path into the window: they queue events, call poll()
// once, then read state or key(). Nothing they push is visible before that poll, and a later poll
// replaces what was read.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        window = platform::createWindow("window test", 320, 240, false);
        poll();  // drains start-up events
    }

    // Fills state with what arrived since the last poll and refreshes the snapshot behind
    // devices(). References into that snapshot are best fetched again after a poll.
    void poll() { window->pollEvents(state); }

    // Queues a key-down without touching SDL's keyboard state, so SDL itself does not regard the
    // key as held afterwards. The assertion ends this helper alone, not the test that called it.
    void pushKey(SDL_Scancode scancode, SDL_Keycode key, bool repeat = false) {
        SDL_Event event{};
        event.type = SDL_EVENT_KEY_DOWN;
        event.key.scancode = scancode;
        event.key.key = key;
        event.key.down = true;
        event.key.repeat = repeat;
        ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    }

    // The zeroed event already has down and repeat false, which is what a release needs.
    void pushKeyUp(SDL_Scancode scancode, SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_EVENT_KEY_UP;
        event.key.scancode = scancode;
        event.key.key = key;
        ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    }

    // Reads the snapshot of the latest poll, in which the Key value is the index.
    bool key(Key k) const { return window->devices().keys[static_cast<int>(k)]; }

    std::unique_ptr<platform::Window> window;
    platform::InputState state;
};

// A virtual device attached through SDL, seen by the window through the real event path.
struct VirtualDevice {
    // Attaches the device and opens it. A failed attach leaves id at 0, which the tests check
    // before they use the device.
    VirtualDevice(SDL_JoystickType type, int axes, int buttons, const char* name) {
        // Other tests' windows on the same X server may hold the keyboard focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_VirtualJoystickDesc desc;
        // Clears the descriptor and records its size, so it has to come before the fields are
        // filled in.
        SDL_INIT_INTERFACE(&desc);
        desc.type = static_cast<Uint16>(type);
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        if (type == SDL_JOYSTICK_TYPE_GAMEPAD) {
            // One bit per control, counted from bit 0: 15 buttons give 0x7FFF and 6 axes give
            // 0x3F. SDL uses the masks to tell which gamepad controls the device has.
            desc.button_mask = (1u << buttons) - 1;
            desc.axis_mask = (1u << axes) - 1;
        }
        desc.name = name;
        // SDL hands this pointer back to the rumble callback, so the object must stay at the same
        // address for as long as the device is attached.
        desc.userdata = this;
        // The callback is a plain C function pointer, so the lambda can capture nothing and finds
        // its device through the user data. It records the strengths and reports success.
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            auto* device = static_cast<VirtualDevice*>(self);
            device->rumbles.push_back({low, high});
            return true;
        };
        id = SDL_AttachVirtualJoystick(&desc);
        // The setters for virtual axes and buttons take an open joystick, not an id, so the tests
        // need this handle as well.
        joystick = SDL_OpenJoystick(id);
    }
    // Closes the handle before the device behind it goes. The window learns of the removal at its
    // next poll.
    ~VirtualDevice() {
        SDL_CloseJoystick(joystick);
        SDL_DetachVirtualJoystick(id);
    }
    SDL_JoystickID id = 0;
    SDL_Joystick* joystick = nullptr;
    // Rumble requests in order of arrival, the low-frequency strength first in each pair.
    std::vector<std::pair<Uint16, Uint16>> rumbles;
};

// Just the key-downs are pushed. SDL's keyboard state does not show these keys as held, so the
// second poll reads them up without a release event.
TEST_F(WindowTest, KeyPressedAndReleasedBetweenPollsIsHeldForExactlyOnePoll) {
    pushKey(SDL_SCANCODE_A, SDLK_A);
    pushKey(SDL_SCANCODE_KP_0, SDLK_KP_0);
    poll();
    EXPECT_TRUE(key(Key::A));
    EXPECT_TRUE(key(Key::Keypad0));
    EXPECT_FALSE(key(Key::B));
    poll();
    EXPECT_FALSE(key(Key::A));
    EXPECT_FALSE(key(Key::Keypad0));
}

// Each press of a key is a poll in which it reads held after one in which it reads up, however
// close the presses come: a reader of the snapshot sees every press go down.
TEST_F(WindowTest, EveryPressReadsAsAKeyGoingDownAfterItsRelease) {
    struct Case {
        const char* name;
        // Per poll, the Return key's events before it: 'd' down, 'u' up, 'r' the system's repeat
        // of a held key's down.
        std::vector<std::string> events;
        // Per poll, whether Return reads held.
        std::string held;
    };
    // Traced for "dudu": the first poll reads the first tap as held and keeps the second waiting,
    // the next reads up, the third reads the waiting press as held and the fourth reads up, which
    // gives HRHR. Ten taps give the same four readings and one more R, since the other eight are
    // dropped.
    const Case cases[] = {
        {"a tap", {"du", "", ""}, "HRR"},
        {"a tap in each of two polls", {"du", "du", "", ""}, "HRHR"},
        {"a tap in each of three polls", {"du", "du", "du", "", "", ""}, "HRHRHR"},
        {"two taps in one poll", {"dudu", "", "", ""}, "HRHR"},
        {"let go and pressed again in one poll", {"d", "ud", "", "u", ""}, "HRHRR"},
        {"a press let go a poll later", {"d", "u", ""}, "HRR"},
        // Presses while the main loop stalls are no queue: one more press waits at most.
        {"ten taps in one poll", {"dudududududududududu", "", "", "", ""}, "HRHRR"},
        // The system's repeats are no presses, within the press's own poll or after it.
        {"a press and its repeats", {"drr", "r", "ru", "", ""}, "HRRRR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string held;
        for (const std::string& events : c.events) {
            for (const char event : events) {
                // 'd' and 'r' both send a key-down and differ just in the repeat flag.
                if (event == 'u')
                    pushKeyUp(SDL_SCANCODE_RETURN, SDLK_RETURN);
                else
                    pushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, event == 'r');
            }
            poll();
            held += key(Key::Return) ? 'H' : 'R';
        }
        EXPECT_EQ(held, c.held);
        // Nothing is left over for the next case.
        poll();
        // Two polls are needed: a press still waiting could read held at the first and would be up
        // again by the second.
        poll();
        EXPECT_FALSE(key(Key::Return));
    }
}

// The window on an X server of the test's own, sent real key presses and releases through it.
// Unlike pushed events these move SDL's keyboard state as a player's hands do: a key reads held
// across polls, and its release is an event the window has to act on.
class WindowRealKeysTest : public ::testing::Test {
protected:
    // The order matters. SDL chooses its X server when video starts, so the driver hint and
    // DISPLAY must be set before the window is created, and video must not be open yet. The keys
    // are sent later, once the window exists and has the keyboard focus.
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        ASSERT_FALSE(screen.name().empty()) << "no X server of the test's own";
        ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL's video is open on another display";
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
        // Copied into a string, because the pointer from getenv may not survive the setenv below.
        if (const char* display = std::getenv("DISPLAY"))
            previousDisplay = display;
        // Set right before DISPLAY changes. If an assertion above ends SetUp early, TearDown then
        // leaves the variable alone.
        displayChanged = true;
        setenv("DISPLAY", screen.name().c_str(), 1);
        window = platform::createWindow("real keys", 160, 120, false);
        ASSERT_TRUE(user.ready()) << "no XTEST on " << screen.name();
        ASSERT_TRUE(user.hasKey("Down"));
        // The window appears on the server some time after its creation, so attaching by process
        // id is retried until it succeeds.
        ASSERT_TRUE(testing_support::waitUntil([&] { return user.attach(getpid()); })) << "the window never showed";
        // SDL learns of the focus from X events, so the wait has to keep polling. Keys sent before
        // this point could go to no window at all.
        ASSERT_TRUE(testing_support::waitUntil([&] {
            poll();
            return SDL_GetKeyboardFocus() != nullptr;
        })) << "the window never had the keyboard";
    }
    // Runs after a failed SetUp too, when window may still be null. The window is closed first,
    // while its server is still there and DISPLAY still names it.
    void TearDown() override {
        window.reset();
        SDL_ResetHint(SDL_HINT_VIDEO_DRIVER);
        if (!displayChanged)
            return;
        if (previousDisplay)
            setenv("DISPLAY", previousDisplay->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    void poll() { window->pollEvents(state); }

    // Presses ('d') and releases ('u') of the Down key, in order, then waits until SDL holds them
    // all: the next poll reads them together. A release and the press after it come 20 ms apart,
    // or SDL would take them for the keyboard's own repeat.
    void send(const std::string& events) {
        // With no events there is nothing to wait for, and the key simply stays as the last call
        // left it.
        if (events.empty())
            return;
        std::vector<std::pair<std::string, bool>> keys;
        for (const char event : events)
            keys.push_back({"Down", event == 'd'});
        // Sends the whole sequence with 20 ms between keys and expects the number sent to match
        // the number asked for.
        ASSERT_EQ(user.keys(keys, 20), static_cast<int>(keys.size()));
        // Pumping moves events from the X connection to SDL's queue, and peeking counts them
        // without taking them out, so the next poll still finds them.
        const bool queued = testing_support::waitUntil([&] {
            SDL_PumpEvents();
            std::vector<SDL_Event> waiting(64);
            const int count = SDL_PeepEvents(waiting.data(), static_cast<int>(waiting.size()), SDL_PEEKEVENT,
                                             SDL_EVENT_KEY_DOWN, SDL_EVENT_KEY_UP);
            std::size_t pressesAndReleases = 0;
            // Repeats are left out of the count: a key that stays down may produce some of its
            // own, and they would make the total overshoot.
            for (int i = 0; i < count; ++i)
                pressesAndReleases += waiting[i].key.repeat ? 0 : 1;
            // An exact match works because the poll before this call has emptied the queue. For
            // "dud" the wait ends at three events.
            return pressesAndReleases == events.size();
        });
        ASSERT_TRUE(queued) << "SDL never had the key events " << events;
    }

    // Declared before user, which is built from its name, and before window. Members are destroyed
    // in reverse order, so the server outlives both of them.
    const testing_support::PrivateDisplay screen;
    testing_support::X11User user{screen.name()};
    // Empty when DISPLAY was not set at all, in which case TearDown removes the variable instead
    // of setting it to an empty value.
    std::optional<std::string> previousDisplay;
    bool displayChanged = false;
    std::unique_ptr<platform::Window> window;
    platform::InputState state;
};

// Per poll, the Down key's events sent before it and whether it reads held: a key held across
// polls reads held until the poll after its release, and a tap then a hold within one poll are
// two presses, with nothing read held once the hold has been let go.
TEST_F(WindowRealKeysTest, AHeldKeyReadsUpAfterItsReleaseAndAPressThatWaitsNeverOutlivesIt) {
    struct Case {
        const char* name;
        std::vector<std::string> events;
        std::string held;
    };
    // For "dud" the first poll shows the tap and the second reads up. The third shows the press
    // that waited, which is still physically down, and the release before the fourth ends it:
    // HRHRRR.
    const Case cases[] = {
        {"a press held over three polls", {"d", "", "", "u", ""}, "HHHRR"},
        {"a tap then a hold in one poll", {"dud", "", "", "u", "", ""}, "HRHRRR"},
        {"let go and pressed again in one poll", {"d", "ud", "", "u", ""}, "HRHRR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string held;
        for (const std::string& events : c.events) {
            send(events);
            // An assertion that fails in send() returns from send() alone, so the test has to stop
            // itself here.
            if (HasFatalFailure())
                return;
            poll();
            held += window->devices().keys[static_cast<int>(Key::Down)] ? 'H' : 'R';
        }
        EXPECT_EQ(held, c.held);
    }
}

TEST_F(WindowTest, KeyCodesSetTheHotKeyFlagsButRepeatsDoNot) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode key;
        // A pointer to member lets one loop check a different flag in each case.
        bool platform::InputState::*flag;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, &platform::InputState::escape},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, &platform::InputState::next},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, &platform::InputState::next},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, &platform::InputState::previous},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, &platform::InputState::previous},
        {SDL_SCANCODE_R, SDLK_R, &platform::InputState::keyR},
        {SDL_SCANCODE_P, SDLK_P, &platform::InputState::keyP},
        {SDL_SCANCODE_F12, SDLK_F12, &platform::InputState::keyF12},
        {SDL_SCANCODE_H, SDLK_H, &platform::InputState::keyH},
        {SDL_SCANCODE_C, SDLK_C, &platform::InputState::keyC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        // The repeat goes first, while the flag is still clear. A real press then sets it for one
        // poll, and the poll without events clears it again.
        pushKey(c.scancode, c.key, true);
        poll();
        EXPECT_FALSE(state.*c.flag);
        pushKey(c.scancode, c.key);
        poll();
        EXPECT_TRUE(state.*c.flag);
        poll();
        EXPECT_FALSE(state.*c.flag);
    }
}

// The key reaches both results at once: the flag in state and the held key in the snapshot.
TEST_F(WindowTest, EscapeSetsNothingButEscape) {
    pushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    poll();
    EXPECT_TRUE(state.escape);
    EXPECT_FALSE(state.next || state.previous || state.keyR || state.quit);
    EXPECT_TRUE(key(Key::Escape));
}

TEST_F(WindowTest, MouseDragsAndWheelSumPerPollAndQuitIsReported) {
    SDL_Event motion{};
    motion.type = SDL_EVENT_MOUSE_MOTION;
    motion.motion.state = SDL_BUTTON_LMASK;
    motion.motion.xrel = 3;
    motion.motion.yrel = -2;
    // SDL copies the event into its queue, so the same struct can be pushed twice and then
    // changed. Two left drags of 3 and -2 add up to 6 and -4.
    SDL_PushEvent(&motion);
    SDL_PushEvent(&motion);
    motion.motion.state = SDL_BUTTON_RMASK;
    // yrel keeps its -2 from before, hence the expected right drag of 5 and -2.
    motion.motion.xrel = 5;
    SDL_PushEvent(&motion);
    // Movement with no button down must count towards neither drag, so the sums checked below stay
    // as they were.
    motion.motion.state = 0;
    SDL_PushEvent(&motion);
    SDL_Event wheel{};
    wheel.type = SDL_EVENT_MOUSE_WHEEL;
    wheel.wheel.y = 1.5f;
    SDL_PushEvent(&wheel);
    SDL_PushEvent(&wheel);
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
    poll();
    EXPECT_FLOAT_EQ(state.leftDrag[0], 6);
    EXPECT_FLOAT_EQ(state.leftDrag[1], -4);
    EXPECT_FLOAT_EQ(state.rightDrag[0], 5);
    EXPECT_FLOAT_EQ(state.rightDrag[1], -2);
    EXPECT_FLOAT_EQ(state.wheel, 3);
    EXPECT_TRUE(state.quit);
    // A poll without events starts the sums from zero and clears the quit request.
    poll();
    EXPECT_FLOAT_EQ(state.leftDrag[0], 0);
    EXPECT_FLOAT_EQ(state.wheel, 0);
    EXPECT_FALSE(state.quit);
}

TEST_F(WindowTest, ScriptedKeysAndPadJoinTheSnapshot) {
    window->scriptKey(Key::Space, true);
    window->scriptKey(static_cast<Key>(83), true);  // ignored
    // Button 15 is past the end of the buttons. The call still brings the scripted pad into being,
    // but the loop below finds no button down.
    window->scriptPadButton(static_cast<GamepadButton>(15), true);
    poll();
    EXPECT_TRUE(key(Key::Space));
    ASSERT_EQ(window->devices().gamepads.size(), 1u);
    const platform::Gamepad& pad = window->devices().gamepads[0];
    EXPECT_EQ(pad.name, "scripted pad");
    EXPECT_EQ(pad.family, platform::GamepadFamily::Xbox);
    for (bool b : pad.buttons)
        EXPECT_FALSE(b);

    window->scriptPadButton(GamepadButton::Start, true);
    // Scripted values are passed on as they are: 0.25 comes back as 0.25, without the sign change
    // that a real pad's Y axis gets.
    window->scriptPadAxis(GamepadAxis::LeftY, 0.25f);
    poll();
    EXPECT_TRUE(window->devices().gamepads[0].buttons[static_cast<int>(GamepadButton::Start)]);
    EXPECT_FLOAT_EQ(window->devices().gamepads[0].axes[1], 0.25f);

    // Disconnecting forgets what was held. Start and the axis were not released before this, yet
    // both read at rest once the pad is connected again.
    window->scriptPadConnected(false);
    window->scriptKey(Key::Space, false);
    poll();
    EXPECT_TRUE(window->devices().gamepads.empty());
    EXPECT_FALSE(key(Key::Space));
    window->scriptPadConnected(true);
    poll();
    ASSERT_EQ(window->devices().gamepads.size(), 1u);
    EXPECT_FALSE(window->devices().gamepads[0].buttons[static_cast<int>(GamepadButton::Start)]);
    EXPECT_FLOAT_EQ(window->devices().gamepads[0].axes[1], 0);
}

TEST_F(WindowTest, VirtualGamepadReadsThroughTheEventPath) {
    VirtualDevice device(SDL_JOYSTICK_TYPE_GAMEPAD, 6, 15, "virtual pad");
    ASSERT_NE(device.id, 0u) << SDL_GetError();
    // The window hears of the new device through an event, so the pad is listed after this poll
    // and not before.
    poll();
    ASSERT_EQ(window->devices().gamepads.size(), 1u);
    EXPECT_TRUE(window->devices().joysticks.empty());
    EXPECT_EQ(window->devices().gamepads[0].name, "virtual pad");

    struct Case {
        Sint16 raw;
        float leftY;
    };
    // The two ends of the raw range, -32768 and 32767, have different sizes, yet both must come
    // out as exactly 1 in magnitude. Y changes sign on the way, so the raw minimum reads as 1.
    for (Case c : {Case{-32768, 1.0f}, Case{32767, -1.0f}, Case{0, 0.0f}}) {
        SDL_SetJoystickVirtualAxis(device.joystick, SDL_GAMEPAD_AXIS_LEFTY, c.raw);
        SDL_SetJoystickVirtualAxis(device.joystick, SDL_GAMEPAD_AXIS_LEFTX, c.raw);
        SDL_SetJoystickVirtualButton(device.joystick, SDL_GAMEPAD_BUTTON_SOUTH, c.raw != 0);
        SDL_UpdateJoysticks();  // applies the virtual values now rather than at SDL's next update
        poll();
        // Fetched anew after the poll, and with at(), so that a missing pad throws instead of
        // reading past the end of the list.
        const platform::Gamepad& pad = window->devices().gamepads.at(0);
        EXPECT_EQ(pad.axes[1], c.leftY) << c.raw;
        EXPECT_EQ(pad.axes[0], -c.leftY) << c.raw;  // X is not inverted
        EXPECT_EQ(pad.buttons[0], c.raw != 0);
    }

    // With the scripted pad first, index 0 rumbles nothing and index 1 is the real pad.
    window->scriptPadConnected(true);
    poll();
    ASSERT_EQ(window->devices().gamepads.size(), 2u);
    EXPECT_EQ(window->devices().gamepads[0].name, "scripted pad");
    window->rumble(0, 1, 1, 100);
    EXPECT_TRUE(device.rumbles.empty());
    // Strengths are cut to the range up to 1 and scaled to 16 bits: 2.0 becomes 65535, and 0.5
    // gives 32767.5, which is truncated to 32767.
    window->rumble(1, 2.0f, 0.5f, 100);
    window->rumble(2, 1, 1, 100);  // beyond the list
    ASSERT_EQ(device.rumbles.size(), 1u);
    EXPECT_EQ(device.rumbles[0].first, 65535);
    EXPECT_EQ(device.rumbles[0].second, 32767);
}

TEST_F(WindowTest, VirtualWheelIsAJoystickAndLeavesWhenDetached) {
    {
        // The inner block ends the device's life, so the poll after it is the one that must notice
        // the removal.
        VirtualDevice wheel(SDL_JOYSTICK_TYPE_WHEEL, 3, 2, "virtual wheel");
        ASSERT_NE(wheel.id, 0u) << SDL_GetError();
        // On a plain joystick no axis is turned round: axis 1 at the raw minimum reads -1, where a
        // gamepad's left Y would read 1.
        SDL_SetJoystickVirtualAxis(wheel.joystick, 1, -32768);
        SDL_SetJoystickVirtualButton(wheel.joystick, 1, true);
        SDL_UpdateJoysticks();
        poll();
        EXPECT_TRUE(window->devices().gamepads.empty());
        ASSERT_EQ(window->devices().joysticks.size(), 1u);
        const platform::Joystick& joystick = window->devices().joysticks[0];
        EXPECT_EQ(joystick.name, "virtual wheel");
        ASSERT_EQ(joystick.axes.size(), 3u);
        EXPECT_EQ(joystick.axes[1], -1.0f);
        ASSERT_EQ(joystick.buttons.size(), 2u);
        EXPECT_FALSE(joystick.buttons[0]);
        EXPECT_TRUE(joystick.buttons[1]);
        EXPECT_EQ(window->forceFeedback(), nullptr);  // SDL's virtual devices have no haptics
    }
    poll();
    EXPECT_TRUE(window->devices().joysticks.empty());
}

TEST_F(WindowTest, ReportsItsSizeAndTime) {
    // Starting below zero makes the checks fail if pixelSize leaves the values untouched.
    int width = -1, height = -1;
    window->pixelSize(width, height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_GE(window->timeSeconds(), 0.0);
    EXPECT_NE(window->nativeHandle(), nullptr);
    // Four bytes for each of the 2 by 2 pixels, 16 in all. Setting the icon has no result to read
    // back, so the call just has to complete.
    const unsigned char icon[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    window->setIcon(2, 2, icon);
}

TEST(WindowCreate, SdlInitFailureNamesTheCall) {
    SKIP_WITHOUT_DISPLAY();
    // SDL looks for a driver of this name when its video starts, finds none and fails. That needs
    // video to be closed beforehand, which is why no fixture window is open here.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "no-such-driver");
    try {
        platform::createWindow("x", 64, 64, false);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        // Searching backwards from position 0 can match at the very start alone, so this tests for
        // a prefix.
        EXPECT_EQ(std::string(error.what()).rfind("SDL_Init failed: ", 0), 0u) << error.what();
    }
    // The hint would otherwise stay set for the process and stop later tests from opening a
    // window.
    SDL_ResetHint(SDL_HINT_VIDEO_DRIVER);
}

TEST(SdlLog, ErrorsOfOtherCategoriesReachTheLogWithTheirCategory) {
    SKIP_WITHOUT_DISPLAY();
    // Created before the capture begins, so its own start-up messages stay out of the text
    // examined below.
    auto window = platform::createWindow("log", 64, 64, false);
    testing::internal::CaptureStderr();
    SDL_LogError(SDL_LOG_CATEGORY_VIDEO, "broken %d", 7);
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "plain");
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "not an error");
    std::string err = testing::internal::GetCapturedStderr();
    // The category's number is put in front of the message, except for the application category,
    // whose errors appear plain. Information messages do not appear.
    EXPECT_NE(err.find("SDL (" + std::to_string(SDL_LOG_CATEGORY_VIDEO) + "): broken 7"), std::string::npos) << err;
    EXPECT_NE(err.find("error: plain"), std::string::npos) << err;
    EXPECT_EQ(err.find("not an error"), std::string::npos) << err;
}

// These expectations hold for the Linux x64 build, where no folders are suggested for the game.
TEST(Platform, TargetNamesThisSystem) {
    EXPECT_EQ(platform::target(), "linux-x64");
    EXPECT_TRUE(platform::gameFolderHints().empty());
}

class SettingsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL keeps its own copy of the environment, so the variable is set there and not with
        // setenv. It points the preference folder into a temporary one, away from the user's real
        // settings.
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "XDG_DATA_HOME", temp.path().c_str(), true);
    }
    void TearDown() override { SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "XDG_DATA_HOME"); }
    testing_support::TempDir temp;
};

TEST_F(SettingsFolderTest, GivenFolderIsCreatedAndEndsInTheSeparator) {
    // Neither "a" nor "b" exists yet, so the parents have to be created too.
    std::filesystem::path folder = temp.path() / "a" / "b";
    EXPECT_EQ(platform::findSettingsFolder(folder.string()), folder.string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A separator that is already there is not doubled, and a folder that already exists is
    // accepted.
    EXPECT_EQ(platform::findSettingsFolder(folder.string() + "/"), folder.string() + "/");
}

TEST_F(SettingsFolderTest, NestedFolderOfEarlierVersionsMovesUpExceptClashes) {
    std::filesystem::path preference = temp.path() / "Tarnvale";
    // Two names in the inner folder, of which just options.toml also exists outside. The contents
    // tell afterwards which copy ended up where.
    temp.write("Tarnvale/Tarnvale/profile.sav", "nested");
    temp.write("Tarnvale/Tarnvale/options.toml", "nested");
    temp.write("Tarnvale/options.toml", "outer");
    std::string folder = platform::findSettingsFolder();
    EXPECT_EQ(folder, preference.string() + "/");
    EXPECT_EQ(testing_support::readFileText(preference / "profile.sav"), "nested");
    EXPECT_EQ(testing_support::readFileText(preference / "options.toml"), "outer");
    // The clash stays behind, so the nested folder is not empty and remains.
    EXPECT_TRUE(std::filesystem::exists(preference / "Tarnvale" / "options.toml"));
    EXPECT_FALSE(std::filesystem::exists(preference / "Tarnvale" / "profile.sav"));
}

TEST_F(SettingsFolderTest, UserFolderNextToTheProgramWinsOverThePreferenceFolder) {
    std::filesystem::path user = std::filesystem::path(platform::executableFolder()) / "user";
    // The test creates and removes this folder beside the program, so it refuses to run where one
    // already exists.
    ASSERT_FALSE(std::filesystem::exists(user));
    std::filesystem::create_directory(user);
    std::string folder = platform::findSettingsFolder();
    const std::filesystem::path given = temp.path() / "given";
    // A folder passed in explicitly still wins while the user folder is present.
    const std::string chosen = platform::findSettingsFolder(given.string());
    // Removed before the expectations, so a failed one leaves no folder behind to redirect later
    // tests.
    std::filesystem::remove(user);
    EXPECT_EQ(folder, user.string() + "/");
    EXPECT_EQ(chosen, given.string() + "/");
}

}  // namespace

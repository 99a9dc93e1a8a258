// A prompt texture of a window shows the picture of the bound control for the device pressed
// last: key presses and a virtual SDL gamepad go through the real window and the prompt-device
// tracker, and the window is drawn on the real GPU device and read back.
#include "views/prompt_pictures.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/layers.h"
#include "core/png.h"
#include "platform/control_names.h"
#include "platform/window.h"
#include "tests/support/display.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "tests/support/gpu_test.h"
#include "tests/support/virtual_gamepad.h"
#include "tests/support/wait_until.h"
#include "ui/ui_screen.h"

namespace {

using Rgb = std::array<int, 3>;

// A sheet of 8 x 8 cells, one solid colour each, named in order.
void writeSheet(const testing_support::TempDir& dir, const std::string& style, const std::vector<std::string>& names,
                const std::vector<Rgb>& colours) {
    // All cells lie in one row. Dividing x by 8 gives the cell index, so cell i has colours[i] and
    // the name names[i], and colours needs at least as many entries as names. Two names give a 16
    // x 8 image.
    const unsigned width = 8 * static_cast<unsigned>(names.size());
    std::vector<unsigned char> rgba(width * 8 * 4);
    for (unsigned x = 0; x < width; ++x)
        for (unsigned y = 0; y < 8; ++y)
            for (int c = 0; c < 3; ++c) {
                rgba[(y * width + x) * 4 + c] = static_cast<unsigned char>(colours[x / 8][c]);
                rgba[(y * width + x) * 4 + 3] = 255;
            }
    std::string list;
    // The list ends with a comma, which TOML allows in arrays.
    for (const std::string& name : names)
        list += "'" + name + "', ";
    dir.write("program/data/prompts/" + style + ".toml", "cell = 8\ncolumns = 16\nnames = [" + list + "]\n");
    // A fatal assertion needs a function returning void, and it leaves only this helper, not the
    // test that called it.
    ASSERT_TRUE(core::writePng((dir.path() / "program/data/prompts" / (style + ".png")).string(), width, 8, rgba, 1));
}

TEST(PromptPicturesOnSdl, PromptShowsTheBoundKeyThenThePadButtonPressedLast) {
    // Skipping comes first, before any program-wide state is set that would need undoing.
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    testing_support::TempDir dir;
    // Each sheet holds the expected cell and a decoy of another colour, so picking the wrong cell
    // or the wrong sheet changes the colour read back.
    writeSheet(dir, "keys", {"space", "return"}, {{0, 255, 0}, {255, 0, 0}});
    writeSheet(dir, "letters", {"east", "south"}, {{255, 255, 0}, {0, 0, 255}});
    dir.write("program/config/prompts.toml", "[textures]\nUI_Prompt_OK = 'SELECT'\n");
    core::setLayers({(dir.path() / "program").string(), {}});

    input::Binding key, button;
    // Both controls serve the same action, which leaves the device pressed last as the only thing
    // that decides the picture.
    key.action = button.action = "SELECT";
    key.control = input::parseControl("KEY_RETURN");
    button.control = input::parseControl("GAMEPAD_A");
    const play::PromptPictures prompts({input::ActionMap{"UI", {key, button}, {}}}, (dir.path() / "program").string());
    input::PromptDeviceTracker tracker;
    // The callback is static and holds references to prompts and tracker, so it has to be cleared
    // before these locals go out of scope.
    scene::UiScreen::setPromptPictures(
        [&](const std::string& name) { return prompts.picture(name, tracker.device); });

    testing_support::UiGame game;
    assets::UiWindow layout;
    // The box spans x 80 to 240 and y 45 to 135 of the 320 x 180 picture, so the centre pixel lies
    // inside it. The texture name differs in case from the one in prompts.toml, and the lookup has
    // to match them anyway.
    layout.elements = {testing_support::uiElement("Box", "prompt", 0.25f, 0.25f, 0.5f, 0.5f, {"Texture ui_prompt_ok"})};
    game.window("main", layout);
    testing_support::TempDir gameDir;

    // Other tests' windows may hold the display's focus; pads must still reach this one.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    auto window = platform::createWindow("prompt test", 64, 48, false);
    auto device = gfx::createDevice(*window);
    {
        // The inner block destroys the screen before the device it was built on is reset.
        scene::UiScreen screen(*device, game.write(gameDir).string(), "main");
        platform::InputState state;
        // Events are polled and handed to the tracker before drawing, because the picture callback
        // reads the tracker's current device.
        const auto drawnCentre = [&] {
            window->pollEvents(state);
            tracker.update(window->devices());
            const gfx::Capture capture = testing_support::drawInto(*device, 320, 180, [&] {
                screen.draw(*device, 320, 180, 0);
            });
            return testing_support::pixelRgb(capture, 160, 90);
        };

        SDL_Event event{};
        event.type = SDL_EVENT_KEY_DOWN;
        event.key.scancode = SDL_SCANCODE_RETURN;
        event.key.key = SDLK_RETURN;
        event.key.down = true;
        // Pushing only queues the event and leaves SDL's own keyboard state alone, so the press
        // can arrive only through the window's event handling.
        ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
        EXPECT_EQ(drawnCentre(), (Rgb{255, 0, 0}));
        EXPECT_FALSE(tracker.device.pad);

        const SDL_JoystickID id = testing_support::attachVirtualGamepad();
        ASSERT_NE(id, 0u) << SDL_GetError();
        // Setting a virtual button needs an open joystick handle, not just the id.
        SDL_Joystick* joystick = SDL_OpenJoystick(id);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        // The pad reaches the window's devices, and its press the tracker, within a few polls.
        const auto pollUntil = [&](const std::function<bool()>& done) {
            return testing_support::waitUntil([&] {
                window->pollEvents(state);
                tracker.update(window->devices());
                return done();
            });
        };
        // The press waits until the window lists the pad, so that it comes from a device the
        // window already knows.
        ASSERT_TRUE(pollUntil([&] { return !window->devices().gamepads.empty(); }));
        SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_SOUTH, true);
        ASSERT_TRUE(pollUntil([&] { return tracker.device.pad; }));
        // Blue is the south cell of the letters sheet: the pad's A button has taken over from the
        // Return key.
        EXPECT_EQ(drawnCentre(), (Rgb{0, 0, 255}));
        SDL_CloseJoystick(joystick);
        SDL_DetachVirtualJoystick(id);
        // One more poll lets the window handle the pad's removal while it still exists.
        window->pollEvents(state);
    }
    scene::UiScreen::setPromptPictures({});
    core::setLayers({});
    // The device was created from the window, so it goes first.
    device.reset();
    window.reset();
}

}  // namespace

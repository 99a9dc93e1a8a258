// Window layouts one step past their reader: the input is a window's ".ui" file in a game's
// "ui.dat" with fonts, textures and captions, opened as a UI screen and drawn at a few output
// sizes and clocks, with every element's captions fitted and its menus scrolled.
#include "tests/fuzz/fuzz_target.h"

#include "gamedata/ddt_texture.h"
#include "gamedata/ui_window.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "tests/support/ui_window.h"
#include "ui/ui_screen.h"

namespace fuzzing {
namespace {

constexpr std::size_t kMostElementsTouched = 32;

// Everything the window may name, besides its own layout.
testing_support::UiGame baseGame() {
    testing_support::UiGame game;
    game.font("f", 800, testing_support::blockFont("abcdefghij.", 8, 10, 10, 10));
    game.font("body", 800, testing_support::blockFont("a", 16, 20, 20, 24));
    for (const char* name : {"panel", "lit", "ui_arrow_left", "ui_arrow_right"})
        game.texture(name, testing_support::makeDdtTexture(assets::DdtFormat::argb32, 4, 4, 1));
    return game;
}

void openAndDraw(const Bytes& input) {
    static const testing_support::UiGame base = baseGame();
    testing_support::UiGame game = base;
    game.file("windows\\fuzz.ui", input);
    game.captions("english", "fuzz", "eng", {"ab", "cd", "ef", "abcdefghij", ""});
    testing_support::TempDir dir;
    testing_support::RecordingDevice device;
    device.beginFrame(gfx::FrameParams{});
    refusingGame([&] {
        scene::UiScreen screen(device, game.write(dir).string(), "fuzz");
        // The elements' ids as the layout gives them, to touch each one's state.
        const assets::UiWindow layout = assets::parseUiWindow(textOf(input), "fuzz.ui");
        std::size_t touched = 0;
        for (const assets::UiElement& element : layout.elements) {
            if (touched++ == kMostElementsTouched)
                break;
            screen.state(element.id).fitCaptions = true;
            scene::UiScreen::MenuView view;
            view.selected = 1;
            view.position = 0.5f;
            view.shown = 3;
            view.scrolled = true;
            screen.setMenuView(element.id, view);
        }
        for (const auto& [width, height] : {std::pair{1280.0f, 720.0f}, std::pair{640.0f, 480.0f}, std::pair{1.0f, 1.0f}})
            for (const float clock : {0.0f, 0.5f, 1e6f})
                screen.draw(device, width, height, clock);
    });
}

}  // namespace

std::vector<Reader> makeReaders() {
    return {
        {"window",
         [](const Bytes& input) { openAndDraw(input); },
         [] {
             using testing_support::uiElement;
             assets::UiWindow menus;
             menus.elements = {uiElement("Menu", "m", 0.45f, 0.1f, 0.05f, 0.5f,
                                         {"Colour 0", "ItemHeight 0.1", "Font f", "HighFont f", "additem 3 0 a 0",
                                          "additem 0 0 b 0", "AddTexturedItem panel lit 1 0 c 0"}),
                               uiElement("Menu", "h", 0, 0.6f, 1, 0.2f,
                                         {"ItemHeight 0.1", "MenuType horizontal", "HighFont f", "AutoArrows",
                                          "ClipMenu", "additem 0 0 a 0", "additem 1 0 b 0"}),
                               uiElement("Text", "t", 0.1f, 0.05f, 0.5f, 0.05f, {"Font body", "Text 2", "Align Right"}),
                               uiElement("Picture", "p", 0.7f, 0.7f, 0.2f, 0.2f, {"Texture panel"})};
             return std::vector<Bytes>{bytesOf(testing_support::writeUiWindow(menus))};
         }},
    };
}

}  // namespace fuzzing

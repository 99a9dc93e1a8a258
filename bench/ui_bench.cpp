// A menu window of about 40 elements laid out and drawn at 1920 x 1080 on a device that only
// counts draws: boxes, a dozen texts and buttons in a bitmap font, a ten-item menu with arrows, a
// ticker and a meter. Fonts and textures come from the screen's caches after the first frame.
// frame_share is the CPU time of one frame as a fraction of a 1/60 s frame (goal: 0.02 at most).
#include <benchmark/benchmark.h>

#include "bench/counting_device.h"
#include "bench/frame_meter.h"

#include "tests/support/ddt_texture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "ui/ui_screen.h"

namespace {

using bench_support::CountingDevice;

assets::UiWindow menuWindow() {
    using testing_support::uiElement;
    assets::UiWindow window;
    for (int i = 0; i < 20; ++i) {
        const float x = static_cast<float>(i % 5) * 0.2f, y = static_cast<float>(i / 5) * 0.1f;
        window.elements.push_back(uiElement("Box", "box_" + std::to_string(i), x, y, 0.18f, 0.08f,
                                            {"Texture panel", "Colour 200 255 255 255"}));
    }
    for (int i = 0; i < 12; ++i) {
        const float y = 0.45f + static_cast<float>(i % 6) * 0.08f, x = i < 6 ? 0.02f : 0.3f;
        window.elements.push_back(uiElement(i % 2 ? "Button" : "Text", "text_" + std::to_string(i), x, y, 0.25f, 0.06f,
                                            {"Font body 255 255 255 255", "HighFont body 255 255 0 0", "Caption 0",
                                             i == 3 ? "Highlight" : "Align left"}));
    }
    std::vector<std::string> menu = {"Colour 0",   "ItemHeight 0.05", "MenuType horizontal", "Font body",
                                     "HighFont body", "AutoArrows", "HelpText 0 0.95 1 0.05 body"};
    for (int i = 0; i < 10; ++i)
        menu.push_back("additem 1 0 item" + std::to_string(i) + " 2");
    window.elements.push_back(uiElement("Menu", "menu", 0.55f, 0.45f, 0.4f, 0.1f, menu));
    window.elements.push_back(uiElement("Ticker", "news", 0, 0.9f, 1, 0.05f, {"Font body", "Caption 2"}));
    window.elements.push_back(uiElement("Meter", "fuel", 0.55f, 0.6f, 0.4f, 0.04f,
                                        {"MeterTexture panel", "metervertexcolour topleft 255 255 0 0"}));
    window.elements.push_back(uiElement("Box", "frame_top", 0, 0, 1, 0.02f, {"Colour 255 0 0 0"}));
    return window;
}

void UiMenuWindowFrame(benchmark::State& state) {
    testing_support::TempDir dir;
    testing_support::UiGame game;
    game.window("menu", menuWindow());
    game.captions("english", "menu", "eng", {"CAREER MODE", "QUICK RACE", "NEWS OF THE DAY: A RACE TONIGHT"});
    game.texture("panel", testing_support::makeDdtTexture(assets::DdtFormat::argb32, 64, 64, 1));
    for (const char* arrow : {"ui_arrow_left", "ui_arrow_right"})
        game.texture(arrow, testing_support::makeDdtTexture(assets::DdtFormat::argb32, 64, 32, 1));
    game.font("body", 1280, testing_support::upperCaseBlockFont());
    CountingDevice device;
    scene::UiScreen screen(device, game.write(dir).string(), "menu");
    screen.setValue("fuel", 0.7f);
    scene::UiScreen::MenuView view;
    view.selected = 4;
    view.position = 4;
    view.shown = 10;
    view.helpCaption = 2;
    screen.setMenuView("menu", view);
    float clock = 0;
    screen.draw(device, 1920, 1080, clock);  // fills the caches
    const bench_support::FrameMeter meter(device);
    for (auto _ : state) {
        clock += 1.0f / 60;
        screen.draw(device, 1920, 1080, clock);
    }
    meter.report(state);
}
BENCHMARK(UiMenuWindowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

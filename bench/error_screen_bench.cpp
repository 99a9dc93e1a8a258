// The error screen's text: baking the TrueType font at the body and title sizes (each shrink step
// bakes both again) and laying out a full page in Russian.
#include <benchmark/benchmark.h>

#include "bench/counting_device.h"

#include "app/error_page.h"
#include "app/text_font.h"

namespace {

using bench_support::CountingDevice;

void TextFontBake(benchmark::State& state) {
    CountingDevice device;
    // The argument is in tenths because benchmark arguments are whole numbers: 240 gives size 24
    // and 384 gives 38.4.
    const float size = static_cast<float>(state.range(0)) / 10;
    for (auto _ : state) {
        play::TextFont font(device, size);
        benchmark::DoNotOptimize(font.atlasSize);
    }
}
BENCHMARK(TextFontBake)->Arg(240)->Arg(384)->Unit(benchmark::kMillisecond);

void ErrorPageLayoutAndDraw(benchmark::State& state) {
    CountingDevice device;
    // Made once before the loop, so the timing holds layout and drawing but not the making of the
    // pen.
    const play::errorpage::FontPen pen(device, 24);
    play::Problem problem;
    problem.title = {"title_not_found"};
    problem.what = {{"what_searched"}};
    for (const char* place : {"place_given", "place_remembered", "place_own", "place_registry", "place_uninstall"})
        problem.places.push_back({{place}, "/home/player/games/a-folder-with-a-rather-long-name/Drovik", {"verdict_no_folder"}});
    problem.todo = {{"todo_desktop_put"}, {"todo_desktop_game"}, {"todo_desktop_own"}};
    // Picked by position: the list must not be empty, and a language added behind the last one
    // would change what is measured.
    const play::ErrorLanguage& russian = play::errorLanguages().back();
    for (auto _ : state) {
        // Layout and drawing are given the same width, 1280, and the same 43; change them
        // together.
        const auto page = play::errorpage::layout(problem, russian, pen, 1280, 43, "/home/player/.local/share/");
        play::errorpage::drawPage(device, pen, page, 1, "1 / 8", 1280, 720, 43);
        benchmark::DoNotOptimize(page.size());
    }
}
BENCHMARK(ErrorPageLayoutAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

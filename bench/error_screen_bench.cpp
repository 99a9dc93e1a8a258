// The error screen's text: baking the TrueType font at the body and title sizes (each shrink step
// bakes both again) and laying out a full page in Russian.
#include <benchmark/benchmark.h>

#include "app/error_page.h"
#include "app/text_font.h"

namespace {

// A device that keeps nothing: the baking and layout costs without any GPU.
class NullDevice : public gfx::Device {
public:
    unsigned createTexture(gfx::TextureFormat, const std::vector<gfx::TextureLevel>& levels) override {
        return levels.empty() ? 0 : next_++;
    }
    unsigned createCubeTexture(gfx::TextureFormat, const std::vector<std::vector<gfx::TextureLevel>>&) override {
        return next_++;
    }
    unsigned createRenderCube(unsigned) override { return next_++; }
    unsigned createRenderTexture(unsigned, unsigned) override { return next_++; }
    void destroyTexture(unsigned) override {}
    void updateTexture(unsigned, const gfx::TextureLevel&) override {}
    unsigned createMesh(const std::vector<gfx::Vertex>&, const std::vector<std::uint16_t>&) override { return next_++; }
    unsigned createStreamMesh() override { return next_++; }
    void updateStreamMesh(unsigned, const std::vector<gfx::Vertex>&, const std::vector<std::uint16_t>&) override {}
    void destroyMesh(unsigned) override {}
    bool beginFrame(const gfx::FrameParams&) override { return true; }
    void draw(const gfx::DrawCall&) override { ++draws_; }
    void endFrame() override {}
    void setBrightness(float) override {}
    void beginView(const gfx::FrameParams&, const float*) override {}
    void endView() override {}
    float frameAspect() const override { return 16.0f / 9.0f; }
    gfx::Capture captureFrame() override { return {}; }
    gfx::Capture readTexture(unsigned) override { return {}; }
    Cost takeCost() override { return {}; }
    unsigned drawsSoFar() const override { return draws_; }
    Held holding() const override { return {}; }

private:
    unsigned next_ = 1;
    unsigned draws_ = 0;
};

void TextFontBake(benchmark::State& state) {
    NullDevice device;
    const float size = static_cast<float>(state.range(0)) / 10;
    for (auto _ : state) {
        play::TextFont font(device, size);
        benchmark::DoNotOptimize(font.atlasSize);
    }
}
BENCHMARK(TextFontBake)->Arg(240)->Arg(384)->Unit(benchmark::kMillisecond);

void ErrorPageLayoutAndDraw(benchmark::State& state) {
    NullDevice device;
    const play::errorpage::FontPen pen(device, 24);
    play::Problem problem;
    problem.title = {"title_not_found"};
    problem.what = {{"what_searched"}};
    for (const char* place : {"place_given", "place_remembered", "place_own", "place_registry", "place_uninstall"})
        problem.places.push_back({{place}, "/home/player/games/a-folder-with-a-rather-long-name/Drovik", {"verdict_no_folder"}});
    problem.todo = {{"todo_desktop_put"}, {"todo_desktop_game"}, {"todo_desktop_own"}};
    const play::ErrorLanguage& russian = play::errorLanguages().back();
    for (auto _ : state) {
        const auto page = play::errorpage::layout(problem, russian, pen, 1280, 43, "/home/player/.local/share/");
        play::errorpage::drawPage(device, pen, page, 1, "1 / 8", 1280, 720, 43);
        benchmark::DoNotOptimize(page.size());
    }
}
BENCHMARK(ErrorPageLayoutAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

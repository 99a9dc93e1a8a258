// Loading a large generated track through a device that only counts, against reading the same
// archive entries and loose files through the game files alone: the model's own work on top of
// the reading should stay within three times the reading.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/game_files.h"
#include "scene/track_model.h"
#include "tests/support/small_track.h"
#include "tests/support/temp_dir.h"

namespace {

// Hands out handles and counts; keeps nothing.
class CountingDevice : public gfx::Device {
public:
    unsigned createTexture(gfx::TextureFormat, const std::vector<gfx::TextureLevel>&) override { return next(); }
    unsigned createCubeTexture(gfx::TextureFormat, const std::vector<std::vector<gfx::TextureLevel>>&) override {
        return next();
    }
    unsigned createRenderCube(unsigned) override { return next(); }
    unsigned createRenderTexture(unsigned, unsigned) override { return next(); }
    void destroyTexture(unsigned) override { ++calls; }
    void updateTexture(unsigned, const gfx::TextureLevel&) override { ++calls; }
    unsigned createMesh(const std::vector<gfx::Vertex>&, const std::vector<std::uint16_t>&) override { return next(); }
    unsigned createStreamMesh() override { return next(); }
    void updateStreamMesh(unsigned, const std::vector<gfx::Vertex>&, const std::vector<std::uint16_t>&) override {
        ++calls;
    }
    void destroyMesh(unsigned) override { ++calls; }
    bool beginFrame(const gfx::FrameParams&) override { return true; }
    void draw(const gfx::DrawCall&) override { ++calls; }
    void endFrame() override {}
    void setBrightness(float) override {}
    void beginView(const gfx::FrameParams&, const float[4]) override {}
    void endView() override {}
    float frameAspect() const override { return 1; }
    gfx::Capture captureFrame() override { return {}; }
    gfx::Capture readTexture(unsigned) override { return {}; }
    Cost takeCost() override { return {}; }
    unsigned drawsSoFar() const override { return 0; }
    Held holding() const override { return {}; }

    unsigned calls = 0;

private:
    unsigned next() {
        ++calls;
        return ++handle_;
    }
    unsigned handle_ = 0;
};

struct LargeTrack {
    LargeTrack() : track(testing_support::makeLargeTrack(20, 40, 10)) { testing_support::writeSmallTrack(dir, track); }
    testing_support::TempDir dir;
    testing_support::SmallTrack track;
};

const LargeTrack& largeTrack() {
    static const LargeTrack large;
    return large;
}

// Reads every file the model reads, through a store of its own.
std::size_t readTrackFiles(const LargeTrack& large) {
    core::GameFiles files(large.dir.path().string());
    files.mount("tracks/" + large.track.name + ".dat");
    std::size_t bytes = 0;
    for (const auto& [name, data] : large.track.archiveEntries) bytes += files.read(name)->size();
    for (const auto& [path, data] : large.track.looseFiles) bytes += files.readLoose(path)->size();
    for (const auto& [archive, entries] : large.track.gameArchives) {
        core::GameFiles other(large.dir.path().string());
        other.mount(archive);
        for (const auto& [name, data] : entries) bytes += other.read(name)->size();
    }
    return bytes;
}

void TrackModelLoadAgainstReading(benchmark::State& state) {
    const LargeTrack& large = largeTrack();
    using Clock = std::chrono::steady_clock;
    double loading = 0, reading = 0;
    std::size_t draws = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        CountingDevice device;
        {
            scene::TrackModel model(device, large.dir.path().string(), large.track.name, 0, "noon", false, "");
            draws = model.draws.size();
        }
        const auto loaded = Clock::now();
        benchmark::DoNotOptimize(readTrackFiles(large));
        const auto read = Clock::now();
        loading += std::chrono::duration<double, std::milli>(loaded - start).count();
        reading += std::chrono::duration<double, std::milli>(read - loaded).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["load_ms"] = loading / runs;
    state.counters["read_ms"] = reading / runs;
    state.counters["ratio"] = reading > 0 ? loading / reading : 0;
    state.counters["draws"] = static_cast<double>(draws);
}
BENCHMARK(TrackModelLoadAgainstReading)->Unit(benchmark::kMillisecond);

}  // namespace

// Loading a large generated track through a device that only counts, against reading the same
// archive entries and loose files through the game files alone: the model's own work on top of
// the reading should stay within three times the reading. The track places 256,000 vertices
// (20 layers of 40 objects of 32 vertices, 10 instances each); the opaque ones, about 154,000,
// are merged.
#include <benchmark/benchmark.h>

#include "bench/counting_device.h"

#include <chrono>

#include "core/game_files.h"
#include "scene/track_model.h"
#include "tests/support/small_track.h"
#include "tests/support/temp_dir.h"

namespace {

using bench_support::CountingDevice;

// The generated track without the files a dry noon load of its route leaves unread (the wet
// puddle map, the evening's shadow set, the night camber texture), so that reading every file
// of the game folder reads exactly what the load reads.
struct LargeTrack {
    LargeTrack() : track(testing_support::makeLargeTrack(20, 40, 10)) {
        track.archiveEntries.erase("docks_0.pqh");
        track.archiveEntries.erase("docks_shad_eve.shd");
        track.gameArchives.at("effects.dat").erase("proc_material_tarmacnight_camber_function.dds");
        testing_support::writeSmallTrack(dir, track);
    }
    testing_support::TempDir dir;
    testing_support::SmallTrack track;
};

const LargeTrack& largeTrack() {
    static const LargeTrack large;
    return large;
}

// Reads every file of the game folder, each once, through a store of its own. Kept out of line
// so that a profile of the benchmark tells the reading from the loading.
[[gnu::noinline]] std::size_t readTrackFiles(const LargeTrack& large) {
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
    std::size_t draws = 0, merged = 0, readBytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        CountingDevice device;
        {
            scene::TrackModel model(device, large.dir.path().string(), large.track.name, 0, "noon", false, "");
            draws = model.draws.size();
            merged = model.batches.mergedVertices;
        }
        const auto loaded = Clock::now();
        readBytes = readTrackFiles(large);
        benchmark::DoNotOptimize(readBytes);
        const auto read = Clock::now();
        loading += std::chrono::duration<double, std::milli>(loaded - start).count();
        reading += std::chrono::duration<double, std::milli>(read - loaded).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["load_ms"] = loading / runs;
    state.counters["read_ms"] = reading / runs;
    state.counters["ratio"] = reading > 0 ? loading / reading : 0;
    state.counters["draws"] = static_cast<double>(draws);
    state.counters["merged_vertices"] = static_cast<double>(merged);
    state.counters["read_bytes"] = static_cast<double>(readBytes);
}
BENCHMARK(TrackModelLoadAgainstReading)->Unit(benchmark::kMillisecond);

}  // namespace

// Benchmarks of the PNG codec and the zlib wrappers: a 1024 x 1024 screenshot-sized picture and
// a replay-sized buffer.
#include "core/png.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

// Times PNG writing and reading, and raw deflate and inflate, on one generated picture. The
// picture is the same on every run, so results can be compared. All four report throughput in
// uncompressed bytes, which puts packing and unpacking on the same scale. Setup such as generating
// pixels or preparing packed input stays outside the timed loops.
constexpr unsigned kSide = 1024;

// Smooth gradients with some noise, closer to a rendered frame than random bytes.
std::vector<unsigned char> picture() {
    std::vector<unsigned char> rgba(std::size_t{kSide} * kSide * 4);
    // A fixed seed makes the noise, and with it the compressed size, repeatable.
    std::uint32_t noise = 1;
    for (unsigned y = 0; y < kSide; ++y)
        for (unsigned x = 0; x < kSide; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, which this generator relies on.
            noise = noise * 1103515245u + 12345u;
            unsigned char* p = &rgba[(std::size_t{y} * kSide + x) * 4];
            // The top three bits add 0 to 7. Near the right edge the sum can pass 255 and wraps in
            // the cast: 255 + 7 becomes 6.
            p[0] = static_cast<unsigned char>(x / 4 + (noise >> 29));
            p[1] = static_cast<unsigned char>(y / 4);
            // The largest sum, 1023 + 1023, divided by 8 is 255, so this channel never wraps.
            p[2] = static_cast<unsigned char>((x + y) / 8);
            p[3] = 255;
        }
    return rgba;
}

void writePngFile(benchmark::State& state) {
    const auto rgba = picture();
    const auto path = std::filesystem::temp_directory_path() / "tarnvale_bench.png";
    // Every iteration rewrites the same path, so the time includes file output as well as
    // compression.
    for (auto _ : state)
        benchmark::DoNotOptimize(core::writePng(path.string(), kSide, kSide, rgba, 6));
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rgba.size()));
}
BENCHMARK(writePngFile)->Unit(benchmark::kMillisecond);

void readPngFile(benchmark::State& state) {
    const auto rgba = picture();
    const auto path = std::filesystem::temp_directory_path() / "tarnvale_bench_read.png";
    core::writePng(path.string(), kSide, kSide, rgba, 6);
    // The whole file is loaded before timing, so the loop measures decoding without disk access.
    std::vector<unsigned char> file(std::filesystem::file_size(path));
    {
        std::FILE* f = std::fopen(path.string().c_str(), "rb");
        if (f) {
            const std::size_t got = std::fread(file.data(), 1, file.size(), f);
            file.resize(got);
            std::fclose(f);
        }
    }
    std::filesystem::remove(path);
    for (auto _ : state) {
        unsigned width = 0;
        unsigned height = 0;
        // A fresh vector each time keeps the output's allocation in the measurement.
        std::vector<unsigned char> out;
        benchmark::DoNotOptimize(core::readPng(file, width, height, out));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rgba.size()));
}
BENCHMARK(readPngFile)->Unit(benchmark::kMillisecond);

void deflateBuffer(benchmark::State& state) {
    const auto bytes = picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::deflate(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(deflateBuffer)->Unit(benchmark::kMillisecond);

void inflateBuffer(benchmark::State& state) {
    const auto bytes = picture();
    // Packed once up front, so only unpacking is timed; the original size is passed along with it.
    const auto packed = core::deflate(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(core::inflate(packed, bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(inflateBuffer)->Unit(benchmark::kMillisecond);

}  // namespace

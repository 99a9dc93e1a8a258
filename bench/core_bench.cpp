// Benchmarks of the core services.
#include "core/byte_reader.h"
#include "core/text.h"

#include <benchmark/benchmark.h>

namespace {

// One MiB gives 262,144 words an iteration. The reader is made inside the loop because reading
// uses it up, and the unsigned sum may wrap without harm.
void readWords(benchmark::State& state) {
    const std::vector<unsigned char> bytes(1 << 20, 0x5A);
    for (auto _ : state) {
        core::ByteReader reader(bytes, "bench");
        std::uint32_t sum = 0;
        while (reader.remaining() >= 4)
            sum += reader.u32();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(readWords);

// The input is 100,000 lines of "text", low byte first and without a byte order mark: 1,000,000
// bytes in all.
void decodeUtf16Lines(benchmark::State& state) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 100000; ++i)
        for (unsigned char c : {'t', '\0', 'e', '\0', 'x', '\0', 't', '\0', '\n', '\0'})
            bytes.push_back(c);
    for (auto _ : state)
        benchmark::DoNotOptimize(core::utf16Lines(bytes));
}
BENCHMARK(decodeUtf16Lines);

}  // namespace

// Benchmarks that open a window need a display; without one they skip with the reason.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace bench_support {

// True when DISPLAY names a display; otherwise marks the benchmark skipped and returns false.
inline bool haveDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return true;
    state.SkipWithError("no display: run under xvfb-run");
    return false;
}

}  // namespace bench_support

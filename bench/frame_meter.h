// The counters of a benchmark whose every iteration steps and draws one 1/60 s frame: "draws",
// the device's draws an iteration, and "frame_share", the CPU time of an iteration as a fraction
// of that frame. The meter is made just before the benchmark's loop and reports just after it.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

#include "platform/gfx_device.h"

namespace bench_support {

class FrameMeter {
public:
    explicit FrameMeter(const gfx::Device& device)
        : device_(device), before_(device.drawsSoFar()), started_(std::clock()) {}

    void report(benchmark::State& state) const {
        const double cpuSeconds = static_cast<double>(std::clock() - started_) / CLOCKS_PER_SEC;
        state.counters["draws"] = benchmark::Counter(static_cast<double>(device_.drawsSoFar() - before_),
                                                     benchmark::Counter::kAvgIterations);
        state.counters["frame_share"] = cpuSeconds / static_cast<double>(state.iterations()) * 60;
    }

private:
    const gfx::Device& device_;
    unsigned before_ = 0;
    std::clock_t started_ = 0;
};

}  // namespace bench_support

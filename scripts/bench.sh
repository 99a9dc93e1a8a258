#!/usr/bin/env bash
# Sets up the machine, builds the benchmarks (optimised, no sanitizers) and runs them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNVALE_BENCH=ON >/dev/null
cmake --build "$root/build/bench" --target tarnvale_bench
exec "$root/build/bench/bench/tarnvale_bench" "$@"

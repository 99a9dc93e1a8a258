#!/usr/bin/env bash
# Sets up the machine, builds the program (optimised) and runs it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/release" --target tarnvale
exec "$root/build/release/app/tarnvale" "$@"

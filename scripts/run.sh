#!/usr/bin/env bash
# Sets up the machine, builds the program (optimised) and runs it with the given arguments. The
# set-up runs once for each version of scripts/setup.sh, and CMake configures the build folder
# once (Ninja runs CMake again by itself when a CMakeLists.txt changes), so that on a machine
# already set up and built the program starts at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
stamp=$build/setup-done
setup=$(cksum <"$root/scripts/setup.sh")
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$setup" ]; then
  bash "$root/scripts/setup.sh"
  mkdir -p "$build"
  echo "$setup" >"$stamp"
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tarnvale
exec "$build/app/tarnvale" "$@"

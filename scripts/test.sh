#!/usr/bin/env bash
# Sets up the machine, builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs them. Tests that draw need a display: without one, a private Xvfb server is started for
# the run and stopped at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNVALE_TEST_BUILD:-$root/build/test}
bash "$root/scripts/setup.sh"
# Paths inside the tree are hashed relative to it, so another clone reuses the same compiles.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNVALE_TESTS=ON -DTARNVALE_SANITIZE=ON >/dev/null
cmake --build "$build"

if [ -z "${DISPLAY:-}" ]; then
  displayfile=$(mktemp)
  # -noreset: by default the server resets whenever its last client leaves, and a test that
  # connects meanwhile (tests start and end all the time) is refused.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$displayfile" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; rm -f "$displayfile"' EXIT
  for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
  [ -s "$displayfile" ] || { echo "test: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$displayfile")"
fi
export SDL_AUDIO_DRIVER=${SDL_AUDIO_DRIVER:-dummy}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
# Each entry runs once: a verdict that needs a second run hides a fault in the program or the test.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"

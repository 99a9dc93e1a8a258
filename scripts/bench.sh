#!/usr/bin/env bash
# Sets up the machine, builds the benchmarks (optimised, no sanitizers) and runs them, then
# prints the figures the README's benchmark section explains; a benchmark that stopped with an
# error is named after them and fails the run. Benchmarks that draw need a display: without one,
# a private Xvfb server is started for the run and stopped at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNVALE_BENCH=ON >/dev/null
cmake --build "$root/build/bench" --target tarnvale_bench

if [ -z "${DISPLAY:-}" ]; then
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$displayfile" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; rm -f "$displayfile"' EXIT
  for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
  [ -s "$displayfile" ] && export DISPLAY=":$(head -n1 "$displayfile")"
fi
export SDL_AUDIO_DRIVER=${SDL_AUDIO_DRIVER:-dummy}

results="$root/build/bench/results.json"
"$root/build/bench/bench/tarnvale_bench" --benchmark_out="$results" --benchmark_out_format=json "$@"

# One counter of one benchmark from the results (the median when repetitions were asked for),
# divided by the third argument when given; a run that stopped with an error counts as not run.
counter() {
  awk -v name="$1" -v key="\"$2\":" -v scale="${3:-1}" '
    /"name":/ { current = $0; sub(/.*"name": "/, "", current); sub(/".*/, "", current); failed = 0 }
    /"error_occurred": true/ { failed = 1 }
    !failed && index($0, key) && (current == name || current == name "_median") {
      value = $0; sub(/.*: /, "", value); sub(/,$/, "", value); found = value
    }
    END { if (found == "") print "not run"; else printf "%.3g\n", found / scale }' "$results"
}
echo
echo "track load / plain read (goal 3 at most):                $(counter TrackModelLoadAgainstReading ratio)"
echo "race frame draw list and submission / 1/60 s (goal 0.1): $(counter RaceFrameDrawList frame_share)"
echo "race frame on the real device, frames per second:        $(counter RaceFrameOnScreen/real_time fps)"
# The start-up benchmarks give their time in milliseconds.
startup=$(counter StartUpToFirstFrame/iterations:10/manual_time real_time 1000)
platform=$(counter WindowAndDeviceToFirstFrame/iterations:10/real_time real_time 1000)
echo "start-up to the first front-end frame, s (goal under 1): $startup"
echo "window and device to their first frame, s:               $platform"

# Every benchmark that stopped with an error, with its reason (a figure above of one reads "not run").
stopped=$(awk '
  /"name":/ { current = $0; sub(/.*"name": "/, "", current); sub(/".*/, "", current) }
  /"error_occurred": true/ { failed = current }
  /"error_message":/ && failed != "" {
    message = $0; sub(/.*"error_message": "/, "", message); sub(/",?$/, "", message)
    print failed ": " message; failed = ""
  }' "$results")
if [ -n "$stopped" ]; then
  echo
  echo "benchmarks that stopped with an error:"
  echo "$stopped"
  exit 1
fi

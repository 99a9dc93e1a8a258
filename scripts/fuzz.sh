#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang and libFuzzer (under AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs a campaign of each for the given number of seconds, a
# few targets at a time, then reports what each found. A campaign starts from the target's
# seeds and saved inputs and keeps going after a finding; findings land in
# build/fuzz/findings/<family>/. Once mended, a finding is kept in
# tests/fuzz/reproducers/<family>/, where the test build's replay runs it.
#
# Usage: scripts/fuzz.sh [seconds] [family...]
#   seconds  time per target (default 60)
#   family   archive, png, decoder, ... (the *_fuzz.cpp names; default all)
#   FUZZ_JOBS=n  targets run at once (default 3, one core each)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNVALE_FUZZ_BUILD:-$root/build/fuzz}
seconds=${1:-60}
shift || true
jobs=${FUZZ_JOBS:-3}

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# clang and its libFuzzer runtime, from apt when missing.
if ! command -v clang++ >/dev/null; then
  echo "fuzz: installing clang"
  sudo_ apt-get update -qq
  sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang >/dev/null
fi
major=$(clang++ -dumpversion | cut -d. -f1)
if ! dpkg-query -W -f='${Status}' "libfuzzer-$major-dev" 2>/dev/null | grep -q 'install ok installed'; then
  echo "fuzz: installing libfuzzer-$major-dev"
  sudo_ apt-get update -qq
  sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "libfuzzer-$major-dev" >/dev/null
fi

if [ $# -gt 0 ]; then
  families=("$@")
else
  families=()
  for source in "$root"/tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    families+=("${name%_fuzz}")
  done
fi

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNVALE_TESTS=ON -DTARNVALE_SANITIZE=ON -DTARNVALE_FUZZ=ON >/dev/null
buildTargets=()
for family in "${families[@]}"; do
  buildTargets+=("${family}_fuzz" "${family}_fuzz_replay")
done
cmake --build "$build" --target "${buildTargets[@]}"

export SDL_AUDIO_DRIVER=dummy
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}

# One campaign: seeds written into the target's corpus, then libFuzzer in fork mode, which goes
# on after a crash, a time-out (2 s for one input) or an allocation over 2 GB (1907 MiB) and
# saves each.
campaign() {
  local family=$1 program="$build/tests/fuzz/${1}_fuzz"
  local corpus="$build/corpus/$family" findings="$build/findings/$family"
  mkdir -p "$corpus" "$findings" "$root/tests/fuzz/reproducers/$family"
  "$build/tests/fuzz/${family}_fuzz_replay" --write-seeds "$corpus" >/dev/null
  (cd "$findings" && "$program" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
     -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 -malloc_limit_mb=1907 \
     -artifact_prefix="$findings/" "$corpus" "$root/tests/fuzz/reproducers/$family" >"$build/$family.log" 2>&1) || true
}
export -f campaign
export build root seconds
echo "fuzz: ${#families[@]} targets for ${seconds} s each, $jobs at a time"
printf '%s\n' "${families[@]}" | xargs -P "$jobs" -I{} bash -c 'campaign {}'

# The report: inputs run and what was found, per target.
status=0
for family in "${families[@]}"; do
  log="$build/$family.log"
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$' || true)
  [ -n "$runs" ] || runs=$(grep -oE '#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  findings=$(find "$build/findings/$family" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' \
             -o -name 'oom-*' -o -name 'leak-*' -o -name 'slow-unit-*' \) | sort)
  count=$(printf '%s' "$findings" | grep -c . || true)
  printf 'fuzz: %-12s %10s inputs, %s findings\n' "$family" "${runs:-?}" "$count"
  if [ "$count" -gt 0 ]; then
    status=1
    printf '        %s\n' $findings
  fi
done
echo "fuzz: logs in $build/<family>.log"
exit $status

#!/bin/sh
# Builds the fuzz target with clang and runs it on every core for a bounded
# time. Fails on any crash, sanitizer report, leak or timeout.
#
#   fuzz/run_fuzz.sh [seconds]        (default 120)
#
# Environment:
#   ZENDRIL_FUZZ_BUILD  build directory (default: build-fuzz in the source tree)
#   ZENDRIL_FUZZ_JOBS   parallel fuzzing processes (default: all cores)
#
# The corpus grows in $ZENDRIL_FUZZ_BUILD/corpus and is kept between runs.
# A failing input is left in $ZENDRIL_FUZZ_BUILD/artifacts; replay it with
#   $ZENDRIL_FUZZ_BUILD/fuzz/zendril_fuzz FILE
# and add it to fuzz/regressions/ once the fault is fixed.
set -eu

seconds=${1:-120}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${ZENDRIL_FUZZ_BUILD:-$root/build-fuzz}
jobs=${ZENDRIL_FUZZ_JOBS:-$(nproc)}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DZENDRIL_FUZZ=ON -DZENDRIL_TESTS=OFF >/dev/null
cmake --build "$build" --target zendril_fuzz zendril_fuzz_seeds

fuzzer=$build/fuzz/zendril_fuzz
seeds=$build/seeds
corpus=$build/corpus
artifacts=$build/artifacts
logs=$build/fuzz-logs
rm -rf "$seeds" "$artifacts" "$logs"
mkdir -p "$seeds" "$corpus" "$artifacts" "$logs"
"$build/fuzz/zendril_fuzz_seeds" "$seeds"

# New inputs go to the first directory; seeds and regressions are
# read at the start of every job. An input slower than the timeout fails the
# run; one merely slow (libFuzzer reports those from 10 s on, as files among
# the failing inputs) does not, so both limits are the same.
set +e
(cd "$logs" && "$fuzzer" -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" \
  -timeout=20 -report_slow_units=20 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
  -dict="$here/zendril.dict" -artifact_prefix="$artifacts/" \
  "$corpus" "$seeds" "$here/regressions" </dev/null >"$logs/driver.log" 2>&1)
status=$?
set -e

# Each job reports "Done N runs in S second(s)" when its time is up.
runs=$(cat "$logs"/fuzz-*.log 2>/dev/null | sed -n 's/^Done \([0-9]*\) runs in.*/\1/p' |
  awk '{ total += $1 } END { print total + 0 }')
found=$(find "$artifacts" -type f | wc -l)
echo "zendril_fuzz: $jobs jobs x ${seconds}s, $runs inputs, corpus $(ls "$corpus" | wc -l) files"

if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  echo "zendril_fuzz: FAILED (exit status $status, $found failing inputs in $artifacts)"
  for log in "$logs"/fuzz-*.log; do
    if grep -q -e '^==[0-9]*==ERROR' -e 'runtime error' -e 'deadly signal' \
        -e 'ERROR: libFuzzer' -e 'zendril_fuzz:' "$log"; then
      echo "--- $log"
      tail -n 60 "$log"
    fi
  done
  ls -l "$artifacts"
  exit 1
fi

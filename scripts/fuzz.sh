#!/usr/bin/env bash
# Builds every libFuzzer target with clang (AddressSanitizer and UndefinedBehaviorSanitizer on) and runs
# them, one per core at a time, within a fixed wall time: each target gets that time times the cores,
# shared by the targets (at least 2 s, after its seed corpus is replayed whole), so more cores fuzz each
# target longer and fewer do not stretch the run. Usage: scripts/fuzz.sh [wall seconds of the whole run,
# default 120]
# The targets are built in build/fuzz (configured here, -O1), or in the build that FM_FUZZ_BUILD names,
# which must be a clang build configured with -DFM_FUZZ=ON (./test.sh's build/test is one, with the
# edge counters only: no comparison hooks guide the search there).
set -euo pipefail
cd "$(dirname "$0")/.."
budget=${1:-120}
jobs=$(nproc)
build=${FM_FUZZ_BUILD:-build/fuzz}
if [ -z "${FM_FUZZ_BUILD:-}" ]; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DFM_FUZZ=ON -DFM_TESTS=OFF -DFM_BENCH=OFF \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" >/dev/null
elif ! grep -q '^FM_FUZZ:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "[Fuzz] $build is not a build configured with -DFM_FUZZ=ON"; exit 1
fi
cmake --build "$build" -j "$(nproc)" --target fuzz_all
out=$build/fuzz
export out
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One target per core at a time; each gets its own log and working corpus.
run_one() {
  exe=$1 seconds=$2
  name=$(basename "$exe")
  stem=${name##*_}   # file stems are CamelCase, so the last underscore ends the area
  work=$out/corpus/$name
  mkdir -p "$work"
  seeds=()
  for d in fuzz/*/corpus/"$stem" fuzz/*/*/corpus/"$stem"; do [ -d "$d" ] && seeds+=("$d"); done
  # libFuzzer runs every seed before it mutates any, whatever the time given; INITED says it did.
  if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       "$work" "${seeds[@]}" >"$out/$name.log" 2>&1 && grep -q 'INITED' "$out/$name.log"; then
    echo "[Fuzz] $name ok for ${seconds}s"
  else
    echo "[Fuzz] $name FAILED"; tail -40 "$out/$name.log"; return 1
  fi
}
export -f run_one
targets=$(find "$out" -maxdepth 1 -name 'fuzz_*' -type f -perm -u+x | sort)
[ -n "$targets" ] || { echo "[Fuzz] no targets"; exit 0; }
count=$(echo "$targets" | wc -l)
# Rounds of $jobs targets each; the last round may be partly empty, so the time goes by rounds.
rounds=$(( (count + jobs - 1) / jobs ))
seconds=$(( budget / rounds ))
[ "$seconds" -ge 2 ] || seconds=2
echo "[Fuzz] $count targets on $jobs cores, ${seconds}s each"
echo "$targets" | xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2"' _ {} "$seconds"

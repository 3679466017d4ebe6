#!/usr/bin/env bash
# Builds every libFuzzer target with clang (AddressSanitizer and UndefinedBehaviorSanitizer on) and runs
# each for a bounded time. Usage: scripts/fuzz.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DFM_FUZZ=ON -DFM_TESTS=OFF -DFM_BENCH=OFF \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target fuzz_all
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for exe in build/fuzz/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  # fuzz_<area>_<Stem>: the seeds live in fuzz/<area>/corpus/<Stem>/
  area_stem=${name#fuzz_}
  work=build/fuzz/corpus/$name
  mkdir -p "$work"
  seeds=()
  for d in fuzz/*/corpus/"${area_stem#*_}"; do [ -d "$d" ] && seeds+=("$d"); done
  echo "[Fuzz] $name for ${seconds}s"
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       "$work" "${seeds[@]}" >"build/fuzz/$name.log" 2>&1; then
    echo "[Fuzz] $name FAILED"; tail -40 "build/fuzz/$name.log"; status=1
  fi
done
exit $status

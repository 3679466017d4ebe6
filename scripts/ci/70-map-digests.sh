#!/usr/bin/env bash
# The same script maps from three builds: test_mapgen of the clang sanitizer build of ./test.sh (the map
# generator at -O2 there, as a hot library), and the program of its script-map tests alone
# (test_mapgen_digests, the same test file) of the clang -O2 build of 20-clang-O2.sh and of the g++ -O0
# build that 60-determinism.sh configures. The whole-map digests of a few sample maps must be identical.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
out=build/map-digests
mkdir -p "$out"
builds=(build/test build/clang build/det-gcc-O0)
for dir in "${builds[@]}"; do
  if [ ! -f "$dir/build.ninja" ]; then echo "[MapDigests] $dir is not configured"; exit 1; fi
done
for dir in build/clang build/det-gcc-O0; do
  fm_cmake "$dir" --build "$dir" -j "$(nproc)" --target test_mapgen_digests >/dev/null
done
for dir in "${builds[@]}"; do
  program=$dir/tests/test_mapgen_digests
  [ "$dir" = build/test ] && program=$dir/tests/test_mapgen
  if [ ! -x "$program" ]; then echo "[MapDigests] $dir has no $(basename "$program")"; exit 1; fi
  FM_MAP_DIGESTS="$out/$(basename "$dir").txt" "$program" \
    --gtest_filter=Pipeline.SampleMapDigests >/dev/null
done
status=0
for dir in "${builds[@]:1}"; do
  name=$(basename "$dir")
  if ! cmp -s "$out/test.txt" "$out/$name.txt"; then
    echo "[MapDigests] build/test and $dir make different maps:"
    diff "$out/test.txt" "$out/$name.txt" || true
    status=1
  fi
done
[ $status -eq 0 ] && echo "[MapDigests] clang with the sanitizers, clang -O2 and g++ -O0 make the same $(wc -l <"$out/test.txt") maps"
exit $status

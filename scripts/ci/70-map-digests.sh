#!/usr/bin/env bash
# The same script maps from the g++ sanitizer build of ./test.sh and the clang -O2 build of
# 20-clang-werror.sh (build/clang, of whose tests only test_mapgen is built, with -Werror like the rest):
# the whole-map digests of a few sample maps must be identical.
set -euo pipefail
cd "$(dirname "$0")/../.."
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
out=build/map-digests
mkdir -p "$out"
for dir in build/test build/clang; do
  if [ ! -f "$dir/build.ninja" ]; then echo "[MapDigests] $dir is not configured"; exit 1; fi
done
cmake --build build/clang -j "$(nproc)" --target test_mapgen >/dev/null
for dir in build/test build/clang; do
  if [ ! -x "$dir/tests/test_mapgen" ]; then echo "[MapDigests] $dir has no test_mapgen"; exit 1; fi
  FM_MAP_DIGESTS="$out/$(basename "$dir").txt" "$dir/tests/test_mapgen" \
    --gtest_filter=Pipeline.SampleMapDigests >/dev/null
done
if ! cmp -s "$out/test.txt" "$out/clang.txt"; then
  echo "[MapDigests] the builds make different maps:"
  diff "$out/test.txt" "$out/clang.txt" || true
  exit 1
fi
echo "[MapDigests] g++ and clang make the same $(wc -l <"$out/test.txt") maps"

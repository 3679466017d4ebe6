#!/usr/bin/env bash
# The same script maps from the g++ sanitizer build of ./test.sh and a clang -O2 build of the map tests
# (build/clang-tests, configured as 20-clang-werror.sh's build/clang but with the tests, of which only
# test_mapgen is built; ccache shares the libraries' objects): the whole-map digests of a few sample maps
# must be identical.
set -euo pipefail
cd "$(dirname "$0")/../.."
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
out=build/map-digests
mkdir -p "$out"
cmake -S . -B build/clang-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DFM_WERROR=ON -DFM_TESTS=ON -DFM_BENCH=OFF >/dev/null
cmake --build build/clang-tests -j "$(nproc)" --target test_mapgen >/dev/null
for dir in build/test build/clang-tests; do
  if [ ! -x "$dir/tests/test_mapgen" ]; then echo "[MapDigests] $dir has no test_mapgen"; exit 1; fi
  FM_MAP_DIGESTS="$out/$(basename "$dir").txt" "$dir/tests/test_mapgen" \
    --gtest_filter=Pipeline.SampleMapDigests >/dev/null
done
if ! cmp -s "$out/test.txt" "$out/clang-tests.txt"; then
  echo "[MapDigests] the builds make different maps:"
  diff "$out/test.txt" "$out/clang-tests.txt" || true
  exit 1
fi
echo "[MapDigests] g++ and clang make the same $(wc -l <"$out/test.txt") maps"

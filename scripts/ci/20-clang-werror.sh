#!/usr/bin/env bash
# Every library and program built by clang at -O2 with warnings as errors, in build/clang (no
# sanitizers: the determinism check runs its trace program from it at full speed, and the map digests
# check builds its test_mapgen there). The tests are configured but left out of the default target:
# compiling all of them once more would cost a two-core CI run a quarter of its time.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DFM_WERROR=ON -DFM_TESTS=ON -DFM_TESTS_IN_ALL=OFF -DFM_BENCH=OFF >/dev/null
cmake --build build/clang -j "$(nproc)"
echo "[Clang] every library and program builds without a warning"

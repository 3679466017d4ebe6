#!/usr/bin/env bash
# Every library and program built by clang at -O2 with warnings as errors, in build/clang (no
# sanitizers: the determinism check runs its trace program at full speed). The tests and benchmarks
# are left to the g++ builds: compiling them twice more would cost a two-core CI run a quarter of its time.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DFM_WERROR=ON -DFM_TESTS=OFF -DFM_BENCH=OFF >/dev/null
cmake --build build/clang -j "$(nproc)"
echo "[Clang] every library and program builds without a warning"

#!/usr/bin/env bash
# Every library, program, test and benchmark built by clang at -O2 with warnings as errors, in
# build/clang (no sanitizers: later checks run its programs at full speed).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DFM_WERROR=ON -DFM_TESTS=ON -DFM_BENCH=ON >/dev/null
cmake --build build/clang -j "$(nproc)"
echo "[Clang] everything builds without a warning"

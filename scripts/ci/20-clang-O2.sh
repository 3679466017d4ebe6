#!/usr/bin/env bash
# The clang -O2 build (build/clang, no sanitizers, warnings as errors) of what the later checks run at
# full speed: the trace program of 60-determinism.sh and the map test of 70-map-digests.sh. Every
# library, program and test is compiled by clang with warnings as errors in ./test.sh's build already,
# each file alone; here the libraries' files are pasted together in batches (FM_UNITY_LIBS: 173 processor
# seconds on two cores instead of 210), as in the g++ builds.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DFM_WERROR=ON -DFM_TESTS=ON -DFM_TESTS_IN_ALL=OFF -DFM_BENCH=OFF \
      -DFM_UNITY_LIBS=ON >/dev/null
cmake --build build/clang -j "$(nproc)" --target digest-trace test_mapgen
echo "[Clang] the trace program and the map test build at -O2"

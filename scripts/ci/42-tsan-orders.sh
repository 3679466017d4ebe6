#!/usr/bin/env bash
# Under ThreadSanitizer: worlds stepped with the process's pool, the orders stage carrying out walks
# while their route searches still run on the helpers. A build of the world's test program (the
# libraries it stands on in unity files, at -O1).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
out=build/tsan-sim
fm_cmake "$out" -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
      -DFM_BENCH=OFF -DFM_UNITY_LIBS=ON \
      -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1 -fsanitize=thread" -DCMAKE_C_FLAGS_RELEASE="-O1 -g1 -fsanitize=thread" \
      -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
fm_cmake "$out" --build "$out" --target test_sim_world -j "$(nproc)"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$out/tests/test_sim_world" --gtest_filter='Step.*:WorldInbox.*'

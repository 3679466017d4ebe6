#!/usr/bin/env bash
# Under ThreadSanitizer: worlds stepped with the process's pool, the orders stage carrying out walks
# while their route searches still run on the helpers. A build of the stepping tests alone (the
# libraries they stand on in unity files of 32). clang's: its precompiled world header and its faster
# compile made the build 242 processor seconds cold instead of g++'s 282, and its instrumented tests run
# in half the time. At -O0, where no load or store is optimised away from the race detector: the build
# took 126 processor seconds cold instead of -O1's 210, the tests 16 instead of 4 (two cores, load 30).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
out=build/tsan-orders
# The flags go in through the Debug type: the top CMakeLists.txt sets the Release type's flags itself, over
# any given here, which once left every file of this build uninstrumented at -O2.
fm_cmake "$out" -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DFM_BENCH=OFF -DFM_UNITY_LIBS=ON -DFM_UNITY_BATCH=32 \
      -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1 -fsanitize=thread" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1 -fsanitize=thread" \
      -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
fm_cmake "$out" --build "$out" --target test_sim_step -j "$(nproc)"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$out/tests/test_sim_step" --gtest_filter='Step.*:WorldInbox.*'

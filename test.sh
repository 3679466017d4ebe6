#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer and UndefinedBehaviorSanitizer on)
# and runs every test. Non-zero exit on any failure. Unoptimised with light debug information: the
# build dominates a CI run on two cores; only the libraries games and the sample generator run in, and
# those that draw a game, are compiled at -O2 (FM_HOT_FLAGS), which saved most of the tests' time (-O2
# over -O1: a fifth of the tests' processor time for a few per cent more compile), and every program
# links them ahead of its own files (see fm_hot_first in cmake/Areas.cmake);
# the test files without line tables (FM_TEST_FLAGS). The libraries compile in batches (FM_UNITY_LIBS), as
# the release build does: two fifths less compile time. The CI checks' clang -O2, g++ -O0 and race
# detector builds paste as many as may be; only the small ThreadSanitizer builds (scripts/ci/40-tsan.sh, 45-audio-tsan.sh) compile
# their programs' files one by one, so an include a file lacks shows only in the files they build.
# Under .ci/run each part's time goes to the step table.
# clang compiles the test build in about two thirds of g++'s time, and its warnings are errors here, so
# this one build is also the warning check of every library, program and test. Its libraries carry the
# fuzzers' edge counters (next to free in the tests), so scripts/ci/50-fuzz.sh links its targets from
# them instead of compiling everything a second time.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/steps.sh
fm_step "test.sh: install check" ./scripts/install-deps.sh
jobs=$(nproc)
# A new folder pastes 32 library files a batch (the core library's table readers 8: pasted together at
# -O2 they took longer than apart) and 16 test files: the build compiles each inline function and
# template a batch uses once a batch, so fewer batches cost less processor time. A folder configured
# before keeps its sizes (-DFM_UNITY_BATCH=8 -DFM_UNITY_TEST_BATCH=8 recompile less after an edit).
# FM_SIM_BATCH gives the simulation's size: .ci/run's fresh clone pastes it whole (0: its 107, 13, 4, 3
# and 2 files, as CI's other builds do), 26 processor seconds less cold; a developer's folder keeps 32,
# whose largest batch an edit recompiles in half the time.
batches=()
[ -f build/test/CMakeCache.txt ] ||
  batches=(-DFM_UNITY_BATCH=32 "-DFM_UNITY_BATCHES=fm_core=8;fm_sim=${FM_SIM_BATCH:-32}" -DFM_UNITY_TEST_BATCH=16)
fm_step "test.sh: configure" cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFM_SANITIZE=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFM_WERROR=ON -DFM_FUZZ=ON -DFM_FUZZ_EDGES=ON \
        -DFM_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" -DFM_HOT_FLAGS=-O2 \
        -DFM_TEST_FLAGS=-g0 -DFM_UNITY_LIBS=ON "${batches[@]}" >/dev/null
fm_step "test.sh: build" cmake --build build/test -j "$jobs"
# The window tests draw headless: SDL's offscreen video driver renders through Mesa's EGL.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
# ctest already runs a program per core; the software rasteriser's own threads on top only fought them
# for the cores (a fifth more processor time for the same pictures), so it draws on the calling thread.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if [ $# -eq 0 ]; then
  # Each test program as one process, its tests shuffled, with the leak check: a process per test cost
  # more in sanitizer start-up than most tests take. The seed is printed; FM_SHUFFLE_SEED repeats an order.
  seed=${FM_SHUFFLE_SEED:-$(( $(date +%s) % 99999 + 1 ))}
  echo "[Test] whole programs, tests shuffled with seed $seed"
  # intercept_tls_get_addr=0: the leak check's record of the graphics driver's dynamic thread storage can
  # hold a range that is no memory, and its tracer then faults at exit, depending only on the folder's path.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$seed \
    fm_step "test.sh: tests (whole programs, shuffled)" ctest --test-dir build/test --output-on-failure \
      -j "$jobs" -L '^whole$'
else
  # A run narrowed by ctest arguments (-R name, -L area) is a developer's quick look: one process per
  # test, without the leak check and without the whole programs.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    fm_step "test.sh: tests" ctest --test-dir build/test --output-on-failure -j "$jobs" -E '^whole[.]' "$@"
fi

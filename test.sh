#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer and UndefinedBehaviorSanitizer on)
# and runs every test. Non-zero exit on any failure. Unoptimised with light debug information: the
# build dominates a CI run on two cores. Under .ci/run each part's time goes to the step table.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/steps.sh
fm_step "test.sh: install check" ./scripts/install-deps.sh
jobs=$(nproc)
fm_step "test.sh: configure" cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFM_SANITIZE=ON \
        -DFM_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" >/dev/null
fm_step "test.sh: build" cmake --build build/test -j "$jobs"
# The window tests draw headless: SDL's offscreen video driver renders through Mesa's EGL.
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One process per test, without the leak check: scripts/shuffle.sh runs every program once more whole,
# with it, so each leak is still found, for the price of one check per program instead of per test.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  fm_step "test.sh: tests" ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"
# A run narrowed by ctest arguments is a developer's quick look; the whole one goes on.
if [ $# -eq 0 ]; then
  fm_step "test.sh: whole programs, shuffled, with the leak check" scripts/shuffle.sh
fi

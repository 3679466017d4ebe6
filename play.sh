#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the game on the sample data.
# Arguments go to fieldmarch unchanged, e.g. ./play.sh --game or ./play.sh --verify 1; without any, the
# main menu in a window (Single Player, then Standard Game, then Start Game begins a game).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
# Configured once; later builds configure anew by themselves when a build file or a source folder
# changed. The same line as in scripts/ci/60-determinism.sh, so CI's release build serves play too.
if [ ! -f build/release/build.ninja ]; then
  echo "[Play] configuring the release build in build/release (once, some seconds)"
  mkdir -p build/release
  if ! cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
       -DCMAKE_C_COMPILER=gcc -DFM_TESTS=OFF -DFM_UNITY_LIBS=ON >build/release/configure.log 2>&1; then
    cat build/release/configure.log >&2
    echo "[Play] the configure failed (its output is above and in build/release/configure.log)" >&2
    rm -f build/release/build.ninja
    exit 1
  fi
  echo "[Play] building the game and drawing the sample data (the first time takes some minutes)"
fi
cmake --build build/release -j "$(nproc)" --target fieldmarch sample_data
# The game reads its data at ../assets/..., ../fonts/... relative to its working folder, so it runs from
# build/release/game/run: the build links that folder's assets/ and fonts/ to the clone's own data where
# the clone has it (classic data put in the same layout) and to the generated samples otherwise.
cd build/release/game/run
if [ $# -eq 0 ]; then set -- --windowed; fi
exec ../../app/fieldmarch "$@"

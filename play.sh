#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the game on the sample data.
# Arguments go to fieldmarch unchanged, e.g. ./play.sh --verify 1
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFM_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target fieldmarch sample_data
# The game reads its data at ../assets/..., ../fonts/... relative to its working folder, so it runs from
# build/release/game/run: the build links that folder's assets/ and fonts/ to the clone's own data where
# the clone has it (classic data put in the same layout) and to the generated sample archives otherwise.
cd build/release/game/run
exec ../../app/fieldmarch "$@"

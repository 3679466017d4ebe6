#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the game on the sample data.
# Arguments go to fieldmarch unchanged, e.g. ./play.sh --verify 1
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFM_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target fieldmarch
# The game reads its data at ../assets/... relative to its working folder, so it runs from run/.
mkdir -p run
cd run
exec ../build/release/app/fieldmarch "$@"

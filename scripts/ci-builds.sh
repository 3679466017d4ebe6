#!/usr/bin/env bash
# The builds the CI checks share, made once at all cores before the checks run side by side: the release
# build (as ./play.sh makes it), clang -O2 (scripts/ci/20-clang-O2.sh's line) and g++ -O0 (the
# determinism check's), each only with the programs the checks run. A check still builds what it needs
# itself (under the folder's lock), so a check run alone needs none of this.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
fm_release fieldmarch sample_data digest-trace discgen computer-games
fm_clang digest-trace test_mapgen
fm_gcc_O0 digest-trace test_mapgen
echo "[CI] the shared builds are made: build/release, build/clang, build/det-gcc-O0"

#!/usr/bin/env bash
# The builds the CI checks share, made once at all cores before the checks run side by side: the release
# build (as ./play.sh makes it), clang -O2 (scripts/ci/20-clang-O2.sh's line) and g++ -O0 (the
# determinism check's), each only with the programs the checks run. A check still builds what it needs
# itself (under the folder's lock), so a check run alone needs none of this. A release folder made here
# pastes 32 library files a batch (see fm_release in scripts/steps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
# The release build's sample generators run as ever, but its MP3s are the test build's encodings of the
# same WAVs (tools/samples/Encode.cmake fails the build if a WAV differs): ffmpeg was most of the
# release build's sample time. Then the two builds' whole sets must be the same bytes.
from=
[ -d build/test/samples ] && from=$PWD/build/test
FM_SAMPLES_FROM=$from FM_RELEASE_BATCH=32 fm_release fieldmarch sample_data digest-trace save-continue discgen computer-games
if [ -d build/test/samples ] && ! diff -r build/test/samples build/release/samples >/dev/null; then
  echo "[CI] the sample data set differs between build/test and build/release"
  exit 1
fi
fm_clang digest-trace save-continue test_mapgen_digests
fm_gcc_O0 digest-trace test_mapgen_digests
echo "[CI] the shared builds are made: build/release, build/clang, build/det-gcc-O0"

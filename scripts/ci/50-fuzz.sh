#!/usr/bin/env bash
# Every libFuzzer target within a fixed wall time, shared out by the cores (see scripts/fuzz.sh), linked
# from the libraries of ./test.sh's build, which carry the coverage hooks already. The time is 120 s on
# eight cores or more and 15 s a core below: on two cores each target's seeds are replayed and it is
# fuzzed 2 s instead of 5 (58 processor seconds instead of 143, load 45), since there the whole run is
# the processors' time.
set -euo pipefail
cd "$(dirname "$0")/../.."
cores=$(nproc)
seconds=$(( cores >= 8 ? 120 : cores * 15 ))
FM_FUZZ_BUILD=build/test exec scripts/fuzz.sh "${FM_FUZZ_SECONDS:-$seconds}"

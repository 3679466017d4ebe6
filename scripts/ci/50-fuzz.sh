#!/usr/bin/env bash
# Every libFuzzer target within a fixed wall time, shared out by the cores (see scripts/fuzz.sh), linked
# from the libraries of ./test.sh's build, which carry the coverage hooks already.
set -euo pipefail
cd "$(dirname "$0")/../.."
FM_FUZZ_BUILD=build/test exec scripts/fuzz.sh "${FM_FUZZ_SECONDS:-120}"

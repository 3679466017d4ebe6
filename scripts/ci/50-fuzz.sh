#!/usr/bin/env bash
# Every libFuzzer target within a fixed wall time, shared out by the cores (see scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/fuzz.sh "${FM_FUZZ_SECONDS:-120}"

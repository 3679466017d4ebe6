#!/usr/bin/env bash
# Every libFuzzer target, a bounded time each.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/fuzz.sh "${FM_FUZZ_SECONDS:-20}"

#!/usr/bin/env bash
# The clang -O2 build (build/clang, no sanitizers, warnings as errors) of what the later checks run at
# full speed: the trace program of 60-determinism.sh and the map digests' program of 70-map-digests.sh.
# Every library, program and test is compiled by clang with warnings as errors in ./test.sh's build
# already; here each library's files are pasted together in as few batches as may be (FM_UNITY_LIBS and
# FM_UNITY_BATCH=0: 305 processor seconds cold on two cores instead of 316 with 32, 32 having cut 210 to
# 173 against 8), as in the g++ -O0 build.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
fm_clang digest-trace test_mapgen_digests
echo "[Clang] the trace program and the map digests' program build at -O2"

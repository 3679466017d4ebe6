#!/usr/bin/env bash
# The clang -O2 build (build/clang, no sanitizers, warnings as errors) of what the later checks run at
# full speed: the trace program of 60-determinism.sh and the map digests' program of 70-map-digests.sh.
# Every library, program and test is compiled by clang with warnings as errors in ./test.sh's build
# already; here the libraries' files are pasted together in batches of 32 (FM_UNITY_LIBS: 173 processor
# seconds on two cores instead of 210 with batches of 8), as in the g++ builds.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
fm_clang digest-trace test_mapgen_digests
echo "[Clang] the trace program and the map digests' program build at -O2"

#!/usr/bin/env bash
# Under ThreadSanitizer: worlds stepped with the process's pool, the orders stage carrying out walks
# while their route searches still run on the helpers. A build of the stepping tests alone (fm_tsan in
# scripts/steps.sh: the libraries they stand on in as few unity files as may be). clang's: its precompiled world
# header and its faster compile made the build 242 processor seconds cold instead of g++'s 282, and its
# instrumented tests run in half the time. At -O0, where no load or store is optimised away from the
# race detector: the build took 126 processor seconds cold instead of -O1's 210, the tests 16 instead
# of 4 (two cores, load 30).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
fm_tsan test_sim_step
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan-orders/tests/test_sim_step --gtest_filter='Step.*:WorldInbox.*'

#!/usr/bin/env bash
# Each test executable of the test build once more as one process, its tests in a shuffled order: the
# test runner gives every test a process of its own, which hides state and leaks that one test leaves
# to the next.
set -euo pipefail
cd "$(dirname "$0")/../.."
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
seed=${FM_SHUFFLE_SEED:-$(( $(date +%s) % 100000 ))}
for exe in build/test/tests/test_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  if ! (cd build/test/tests && "./$name" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 \
          >"../$name.shuffle.log" 2>&1); then
    echo "[Shuffle] $name FAILED with seed $seed"; tail -40 "build/test/$name.shuffle.log"; status=1
  else
    echo "[Shuffle] $name passed (seed $seed)"
  fi
done
exit $status

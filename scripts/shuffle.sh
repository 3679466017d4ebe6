#!/usr/bin/env bash
# Each test executable of the test build as one process, its tests in a shuffled order, with the leak
# check, one log each in build/test/: what ./test.sh's whole-program run does through ctest, for a look
# at one seed's logs (FM_SHUFFLE_SEED). The executables run side by side, one per core.
set -euo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
seed=${FM_SHUFFLE_SEED:-$(( $(date +%s) % 100000 ))}
run_one() {
  name=$(basename "$1") seed=$2
  if (cd build/test/tests && "./$name" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 \
        >"../$name.shuffle.log" 2>&1); then
    echo "[Shuffle] $name passed (seed $seed)"
  else
    echo "[Shuffle] $name FAILED with seed $seed"; tail -40 "build/test/$name.shuffle.log"; return 1
  fi
}
export -f run_one
exes=$(find build/test/tests -maxdepth 1 -name 'test_*' -type f -perm -u+x | sort)
[ -n "$exes" ] || { echo "[Shuffle] no test executables"; exit 1; }
echo "$exes" | xargs -P "$(nproc)" -I{} bash -c 'run_one "$1" "$2"' _ {} "$seed"

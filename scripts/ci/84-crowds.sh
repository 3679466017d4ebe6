#!/usr/bin/env bash
# The long verification games of the release build: four computer seats playing ten game minutes each
# on Arabia and Islands, whose working units must not stand still on their way ("walkers"); the filled
# eight-player coastal game whose stage costs are printed ("stress"); land and sea on Islands and a
# Dock with its fishing ship on each water map ("water"). They run at once; the verdict and figures
# lines are printed as the game wrote them.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
out=$root/build/release/crowds
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_C_COMPILER=gcc -DFM_TESTS=OFF -DFM_UNITY_LIBS=ON >/dev/null || exit 1
cmake --build build/release -j "$(nproc)" --target fieldmarch sample_data >/dev/null || exit 1
mkdir -p "$out"
status=0
for check in walkers stress water; do
  (cd build/release/game/run && RSG_VERIFY_ONLY=$check SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    timeout 600 ../../app/fieldmarch --verify 1 >"$out/$check.log" 2>"$out/$check.err"; echo $? >"$out/$check.rc") &
done
wait
for check in walkers stress water; do
  line=$(grep -m1 "^$check=" "$out/$check.log")
  echo "[Crowds] ${line:-$check: no result line}"
  case "$line" in
    "$check=ok"|"$check=ok "*) ;;
    *) status=1 ;;
  esac
  [ "$(cat "$out/$check.rc")" = 0 ] || status=1
done
exit $status

#!/usr/bin/env bash
# The long verification games of the release build: four computer seats playing ten game minutes each
# on Arabia and Islands, whose working units must not stand still on their way ("walkers"); the filled
# eight-player coastal game whose stage costs are printed ("stress"); land and sea on Islands and a
# Dock with its fishing ship on each water map ("water"). They run at once; the verdict and figures
# lines are printed as the game wrote them.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
root=$PWD
out=$root/build/release/crowds
fm_release fieldmarch sample_data || exit 1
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

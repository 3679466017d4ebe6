#!/usr/bin/env bash
# The whole computer-player games of the verification suite, too long for the sanitizer build's CTests:
# "ai" (two lock-stepped 24-minute games of two computer seats) and "pace" (one game per difficulty
# against a human), run by the release build's game from its game folder as ./play.sh builds it.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
root=$PWD
# The same line as in ./play.sh.
fm_release fieldmarch sample_data || exit 1
cd build/release/game/run || exit 1
start=$(date +%s)
out=$(RSG_VERIFY_ONLY=ai,pace SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$root/build/release/app/fieldmarch" --verify 1 2>/dev/null)
status=$?
echo "$out" | grep -E '^(ai|pace)='
echo "[ComputerGames] ai and pace in $(( $(date +%s) - start )) s"
for name in ai pace; do
  line=$(echo "$out" | grep -c "^$name=ok")
  if [ "$line" != 1 ]; then echo "[ComputerGames] $name did not pass"; status=1; fi
done
exit $status

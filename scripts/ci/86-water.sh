#!/usr/bin/env bash
# The water checks too long for the sanitizer build's CTests, on the release build as ./play.sh builds
# it, from its game folder. "fishing" ends on two computer games on the islands, up to 25 minutes each,
# stepped side by side (their per-minute status lines are kept in build/water/fishing). Then the army's
# crossing: the computer at the default level against a player who never moves on Islands (seeds 1-6)
# must carry its army over and bring the idle town down by conquest within 60 minutes in every one of
# the six games, and in all six by minute 45. The standard scripts win them at minutes 34-39; a
# crossing that no longer works, or transports that never come, lose them (with no soldier ever
# boarded: none of the six), and a third age or transports minutes later (the island script without its
# blacksmith and transport saving: 46-55), or a landed party that stands waiting for the last boatload
# rather than razing (40-46), miss the minute. The lines of those games are kept in build/water/islands.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
export SDL_VIDEODRIVER=offscreen
out=$PWD/build/water
mkdir -p "$out"
# The same line as in ./play.sh, and the trace program of the computer games.
fm_release fieldmarch sample_data computer-games || exit 1
games=$PWD/build/release/tools/digest-trace/computer-games
cd build/release/game/run || exit 1
status=0
start=$(date +%s)
# The fishing games beside the Islands games (before them, one process alone, they left a core idle on
# two cores).
rm -f "$out/fishing.status" "$out/fishing.seconds"
(RSG_VERIFY_ONLY=fishing RSG_AI_TRACE=1 ../../app/fieldmarch --verify 1 >"$out/fishing" 2>&1; echo $? >"$out/fishing.status";
 echo $(( $(date +%s) - start )) >"$out/fishing.seconds") &
fishing=$!
"$games" ../assets/extracted_data --seeds 1-6 --against idle --map Islands --minutes 60 --jobs "$(nproc)" >"$out/islands" 2>&1
wait $fishing
verdict=$(cat "$out/fishing.status" 2>/dev/null || echo 1)
line=$(grep -m1 '^fishing=' "$out/fishing")
echo "[Water] ${line:-no result line (exit status $verdict)}; $(cat "$out/fishing.seconds") s"
if [ "$verdict" -ne 0 ] || [ "$line" != "fishing=ok" ]; then
  grep '^AI water min' "$out/fishing" | tail -n 2
  status=1
fi
won=0
early=0
for seed in 1 2 3 4 5 6; do
  game=$(grep -m1 "^game idle level 3 map Islands seed $seed " "$out/islands")
  if [[ "$game" == *" winner computer "*" end conquest "* ]]; then
    minute=$(sed -n 's/.* minute \([0-9]*\) end.*/\1/p' <<<"$game")
    echo "[Water] Islands seed $seed: the idle town fell by conquest at minute $minute"
    won=$(( won + 1 ))
    if [ -n "$minute" ] && [ "$minute" -le 45 ]; then early=$(( early + 1 )); fi
  else
    echo "[Water] Islands seed $seed: ${game:-no game line}: not won"
  fi
done
if [ "$won" -lt 6 ]; then
  echo "[Water] the idle island town fell by conquest in $won of 6 games, not all: goal missed"
  status=1
fi
if [ "$early" -lt 6 ]; then
  echo "[Water] the idle island town fell by minute 45 in $early of 6 games, not all six: goal missed"
  status=1
fi
echo "[Water] the Islands games in $(( $(date +%s) - start )) s"
exit $status

#!/usr/bin/env bash
# The whole computer-player games of the verification suite, too long for the sanitizer build's CTests:
# "ai" (two lock-stepped 24-minute games of two computer seats) and "pace" (one game per difficulty
# against a human), run by the release build's game from its game folder as ./play.sh builds it.
# Then the levels' early play, from the trace program of the computer games on Arabia: the hardest
# level brings an idle town's centre down by minute 15 (seeds 1, 4 and 9: the standard scripts at
# minute 14, and at 16 before its first-age strike sent eight militia), and the default level answers
# the scripted rush of ten militia at minute 9 and wins by conquest within 45 minutes on at least two of
# seeds 1, 3 and 4 (the standard scripts at minutes 40, 34 and 40; none of the three was won before the
# villagers met raiders together). The hardest level beats the rush on seed 11 by conquest within 30
# minutes (its second age came as the militia arrived, and it lost; the standard scripts at minute 19,
# having met the militia before their blow), and the moderate level beats the default by conquest within
# 45 minutes on seeds 2 and 5, one on each seat (the standard scripts at 34 and 33; both even by 45
# before the harder levels' allowance each minute); in those two, both seats have gathered by minute 10
# and only the moderate has been given anything. Their lines are kept in build/computer-games.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
root=$PWD
out=$root/build/computer-games
mkdir -p "$out"
# The same line as in ./play.sh, and the trace program of the computer games.
fm_release fieldmarch sample_data computer-games || exit 1
games=$root/build/release/tools/digest-trace/computer-games
cd build/release/game/run || exit 1
start=$(date +%s)
# Every game a process, all at once: "ai" and "pace" of the suite (one after the other in one process they
# left a core idle for half a minute on two cores), four short level games and five of 45 minutes.
pids=()
for name in ai pace; do
  RSG_VERIFY_ONLY=$name SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$root/build/release/app/fieldmarch" --verify 1 \
    >"$out/$name" 2>/dev/null &
  pids+=($!)
done
"$games" ../assets/extracted_data --seeds 11-11 --against rush --levels 0 --map Arabia --minutes 30 >"$out/rush0-11" 2>&1 &
for seed in 2 5; do
  "$games" ../assets/extracted_data --seeds "$seed-$seed" --against below --levels 2 --map Arabia --minutes 45 >"$out/below2-$seed" 2>&1 &
done
for seed in 1 4 9; do
  "$games" ../assets/extracted_data --seeds "$seed-$seed" --against idle --levels 0 --map Arabia --minutes 20 >"$out/idle-$seed" 2>&1 &
done
for seed in 1 3 4; do
  "$games" ../assets/extracted_data --seeds "$seed-$seed" --against rush --levels 3 --map Arabia --minutes 45 >"$out/rush-$seed" 2>&1 &
done
status=0
for ((k = 0; k < 2; ++k)); do wait "${pids[$k]}" || status=1; done
wait
for name in ai pace; do
  grep -E "^$name=" "$out/$name"
  if [ "$(grep -c "^$name=ok" "$out/$name")" != 1 ]; then echo "[ComputerGames] $name did not pass"; status=1; fi
done
for seed in 1 4 9; do
  game=$(grep -m1 "^game idle level 0 map Arabia seed $seed " "$out/idle-$seed")
  fell=$(sed -n 's/.* fell \([0-9]*\) .*/\1/p' <<<"$game")
  if [[ "$fell" =~ ^[0-9]+$ ]] && [ "$fell" -le 15 ]; then
    echo "[ComputerGames] the hardest level, idle town, seed $seed: its centre fell at minute $fell"
  else
    echo "[ComputerGames] the hardest level, idle town, seed $seed: ${game:-no game line}: not down by minute 15"
    status=1
  fi
done
won=0
for seed in 1 3 4; do
  game=$(grep -m1 "^game rush level 3 map Arabia seed $seed " "$out/rush-$seed")
  if [[ "$game" == *" winner computer "*" end conquest "* ]]; then
    echo "[ComputerGames] the default level against the rush, seed $seed: won by conquest at minute $(sed -n 's/.* minute \([0-9]*\) end.*/\1/p' <<<"$game")"
    won=$(( won + 1 ))
  else
    echo "[ComputerGames] the default level against the rush, seed $seed: ${game:-no game line}: not won"
    [[ "$game" == *" winner opponent "* ]] && status=1
  fi
done
if [ "$won" -lt 2 ]; then echo "[ComputerGames] the default level won $won of three games against the rush: two wanted"; status=1; fi
game=$(grep -m1 "^game rush level 0 map Arabia seed 11 " "$out/rush0-11")
if [[ "$game" == *" winner computer "*" end conquest "* ]]; then
  echo "[ComputerGames] the hardest level against the rush, seed 11: won by conquest at minute $(sed -n 's/.* minute \([0-9]*\) end.*/\1/p' <<<"$game")"
else
  echo "[ComputerGames] the hardest level against the rush, seed 11: ${game:-no game line}: not won by minute 30"
  status=1
fi
for seed in 2 5; do
  game=$(grep -m1 "^game below level 2 map Arabia seed $seed " "$out/below2-$seed")
  if [[ "$game" == *" winner upper "*" end conquest "* ]]; then
    echo "[ComputerGames] the moderate level against the default, seed $seed: won by conquest at minute $(sed -n 's/.* minute \([0-9]*\) end.*/\1/p' <<<"$game")"
  else
    echo "[ComputerGames] the moderate level against the default, seed $seed: ${game:-no game line}: not won by minute 45"
    status=1
  fi
  # Each seat's economy by minute 10: both have gathered, only the moderate has been given (its allowance).
  for s in s1 s2; do
    level=$(sed -n "s/.* ${s}level \([0-9]\) .*/\1/p" <<<"$game")
    got=$(sed -n "s/.* ${s}got \([0-9]*\)\/.*/\1/p" <<<"$game")
    given=$(sed -n "s/.* ${s}given \([0-9]*\)\/.*/\1/p" <<<"$game")
    if [[ ! "$got" =~ ^[0-9]+$ ]] || [ "$got" -lt 1000 ] || [[ ! "$given" =~ ^[0-9]+$ ]] ||
      { [ "$level" = 2 ] && [ "$given" -le 0 ]; } || { [ "$level" = 3 ] && [ "$given" != 0 ]; } ||
      [[ ! "$level" =~ ^[23]$ ]]; then
      echo "[ComputerGames] seed $seed, $s (level ${level:-?}): gathered ${got:-?} and given ${given:-?} by minute 10: the economy's fields miscount"
      status=1
    fi
  done
done
echo "[ComputerGames] ai, pace and the levels' games in $(( $(date +%s) - start )) s"
exit $status

#!/usr/bin/env bash
# Played games of the computer players on the standard scripts, at the default level, from the trace
# program of the two optimised builds (build/release and build/clang, which 60-determinism.sh and
# 20-clang-O2.sh made): the games against a player who never moves (seeds 42, 1 and 2) must each bring
# down the idle town centre by minute 20, and of four duels of two computer seats at least two must
# end by conquest by minute 45 and none by resignation: the loser is razed, never let go. Both builds
# must print the same lines, digests included, for every game. The standard scripts bring the idle town
# centres down at minutes 18, 17 and 16; the duels are four seeds of 1-12 (3, 9, 10 and 12; now all
# four end by conquest, at 45, 42, 35 and 40, once the winner brings rams and the third age's attacks
# wait for eighteen; 10 of the 12 seeds end so by 45, 19 of seeds 1-24), and one game's outcome flips
# with any change to what units do, so the wanted count is low. A missed goal fails the check, as does
# the two builds' disagreement.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
out=build/duel
builds=(build/release build/clang)
fall_by=20
win_by=45
seeds=(3 9 10 12)
conquests_wanted=2
idle_seeds=(42 1 2)
mkdir -p "$out"
for dir in "${builds[@]}"; do
  if [ ! -f "$dir/build.ninja" ]; then echo "[Duel] $dir is not configured"; exit 1; fi
  fm_cmake "$dir" --build "$dir" -j "$(nproc)" --target digest-trace >/dev/null || exit 1
done

# Every game of both builds at once, a core each at most.
games=()
# Seed 42's idle game is 60-determinism.sh's thirty minutes, whose town centre falls in the same minute:
# played once for both (fm_game). The others stop at the minute their centre falls ("fall"): the minutes
# after it decided nothing here.
for seed in "${idle_seeds[@]}"; do
  if [ "$seed" = 42 ] && [ "$fall_by" -le 30 ]; then
    games+=("play-$seed --play 30 $seed")
  else
    games+=("play-$seed --play $fall_by $seed fall")
  fi
done
for seed in "${seeds[@]}"; do games+=("duel-$seed --duel $win_by $seed"); done
for row in "${games[@]}"; do
  read -r name args <<<"$row"
  for dir in "${builds[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n; done
    # shellcheck disable=SC2086
    fm_game "$dir" "$out/$(basename "$dir").$name" $args &
  done
done
wait

status=0
missed=0
for row in "${games[@]}"; do
  read -r name _ <<<"$row"
  if ! cmp -s "$out/release.$name" "$out/clang.$name"; then
    line=$(cmp "$out/release.$name" "$out/clang.$name" | sed -n 's/.* line \([0-9]*\).*/\1/p')
    line=${line:-1}
    echo "[Duel] $name: build/release and build/clang differ first at line $line:"
    echo "  release: $(sed -n "${line}p" "$out/release.$name")"
    echo "  clang: $(sed -n "${line}p" "$out/clang.$name")"
    status=1
  fi
done

for seed in "${idle_seeds[@]}"; do
  fell=$(sed -n 's/^play town centre fell minute \([0-9]*\)$/\1/p' "$out/release.play-$seed")
  if [ -n "$fell" ] && [ "$fell" -le $fall_by ]; then
    echo "[Duel] against an idle player (seed $seed) its town centre fell at minute $fell"
  else
    echo "[Duel] against an idle player (seed $seed) its town centre stood after $fall_by minutes: goal missed"
    missed=1
  fi
done
conquests=0
for seed in "${seeds[@]}"; do
  won=$(grep -m1 '^duel winner' "$out/release.duel-$seed")
  case "$won" in
    *"by conquest") echo "[Duel] seed $seed: ${won#duel }"; conquests=$((conquests + 1)) ;;
    *"by resignation") echo "[Duel] seed $seed: ${won#duel }: a beaten side was let go"; missed=1 ;;
    *) echo "[Duel] seed $seed: $(tail -n 1 "$out/release.duel-$seed" | sed 's/^duel //')" ;;
  esac
done
if [ "$conquests" -lt "$conquests_wanted" ]; then
  echo "[Duel] $conquests of ${#seeds[@]} duels ended by conquest by minute $win_by, $conquests_wanted wanted: goal missed"
  missed=1
fi
if [ "$missed" = 1 ]; then status=1; fi
exit $status

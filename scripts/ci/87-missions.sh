#!/usr/bin/env bash
# Every scenario of the sample set played from its start, twice, by the release build from its game
# folder: once by the missions check's scripted player on seat 1 (the objectives carried out through the
# players' commands, to victory before the mission's deadline), once with seat 1 left alone (to defeat, or
# "no defeat in this mission"). The set is shared among the processes, one a core (at least two), each
# taking the next member not yet taken as it comes free (the costliest, the demo scenario, comes first:
# a fixed share by place left one process playing alone for a minute); each member's line gives both
# endings' minute and trigger, and every member must be played exactly once.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
root=$PWD
out=$root/build/missions
mkdir -p "$out"
fm_release fieldmarch sample_data || exit 1
cd build/release/game/run || exit 1
parts=$(nproc)
[ "$parts" -lt 2 ] && parts=2
start=$(date +%s)
claims=$out/claims
rm -rf "$claims" "$out"/part-*
mkdir -p "$claims"
pids=()
for ((k = 0; k < parts; ++k)); do
  RSG_VERIFY_ONLY=missions RSG_MISSIONS="claim:$claims" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$root/build/release/app/fieldmarch" --verify 1 >"$out/part-$k" 2>&1 &
  pids+=($!)
done
status=0
for ((k = 0; k < parts; ++k)); do
  wait "${pids[$k]}" || status=1
  grep -q '^missions=ok' "$out/part-$k" || status=1
done
members=$(cat "$out"/part-* | grep -c '^missions ')
distinct=$(cat "$out"/part-* | grep '^missions ' | awk '{ print $2 }' | sort -u | wc -l)
cat "$out"/part-* | grep '^missions ' | sort -k2,2
echo "[Missions] $members members in $parts processes, $(( $(date +%s) - start )) s"
if [ "$status" -ne 0 ] || [ "$members" -lt 34 ] || [ "$distinct" -ne "$members" ]; then
  echo "[Missions] FAILED: a member ended neither way, fewer than the set's 34 were played, or one was played twice"
  exit 1
fi
exit 0

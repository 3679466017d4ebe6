#!/usr/bin/env bash
# The game with computer players of tools/digest-trace (the program save-continue) saved at three points
# and continued 4096 ticks from the restored save beside the game that never stopped, in the g++ release
# build and the clang build that 60-determinism.sh made (only that program is brought up to date here):
# each run must keep to the original's digest at every tick, and the two builds must write the same save
# files, byte for byte, and print the same lines.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
data=assets/extracted_data
script=tests/determinism/commands.txt
out=build/save-continue
mkdir -p "$out"
builds=(build/release build/clang)
for dir in "${builds[@]}"; do
  if [ ! -f "$dir/build.ninja" ]; then echo "[SaveContinue] $dir is not configured (run 60-determinism.sh first)"; exit 1; fi
  fm_cmake "$dir" --build "$dir" -j "$(nproc)" --target save-continue >/dev/null
done

status=0
ticks=(3750 7500 18750)
# One game a build saves at all three ticks (each save's world continues beside it): a game a save
# played the start of the later ones again.
pids=()
for dir in "${builds[@]}"; do
  name=$(basename "$dir")
  rm -f "$out/$name".*.sav
  "$dir/tools/digest-trace/save-continue" "$data" "$(IFS=,; echo "${ticks[*]}")" "$out/$name" "$script" \
    >"$out/$name.trace" &
  pids+=($!)
done
i=0
for dir in "${builds[@]}"; do
  name=$(basename "$dir")
  if ! wait "${pids[$i]}"; then
    echo "[SaveContinue] $name: $(tail -n 1 "$out/$name.trace")"
    status=1
  fi
  i=$((i + 1))
done
for tick in "${ticks[@]}"; do
  if ! cmp -s "$out/release.$tick.sav" "$out/clang.$tick.sav"; then
    echo "[SaveContinue] the saves at tick $tick differ between build/release and build/clang: $(cmp "$out/release.$tick.sav" "$out/clang.$tick.sav" 2>&1 || true)"
    status=1
  fi
done
if ! cmp -s "$out/release.trace" "$out/clang.trace"; then
  echo "[SaveContinue] the continued games differ between build/release and build/clang"
  status=1
fi
[ $status -eq 0 ] && echo "[SaveContinue] three saves, one file each on both builds; $(grep -m1 '^save 18750 ' "$out/release.trace")"
exit $status

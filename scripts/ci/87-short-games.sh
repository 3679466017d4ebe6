#!/usr/bin/env bash
# The computer players' short games, from computer-games of the release build: at the default level
# an idle town's town centre falls by minute 20 on seeds 1 to 3, and a mirror duel on Arabia (seed 3)
# ends by conquest by minute 45. The games' lines are kept in build/computer-games.
# Of twelve mirror duels at the default level only some end within 45 minutes; seed 3 is one that does,
# so a change that breaks the finish shows here, but the check does not say the duels end in general.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
data=assets/extracted_data
out=build/computer-games
fall_by=20
win_by=45
mkdir -p "$out"
fm_release computer-games || exit 1
games=build/release/tools/digest-trace/computer-games
jobs=$(nproc)
start=$(date +%s)
"$games" "$data" --seeds 1-3 --against idle --levels 3 --minutes $fall_by --jobs "$jobs" >"$out/idle" || exit 1
"$games" "$data" --seeds 3 --against mirror --levels 3 --minutes $win_by --jobs "$jobs" >"$out/mirror" || exit 1
cat "$out/idle" "$out/mirror"
status=0
while read -r line; do
  fell=$(sed -n 's/.* fell \([0-9-]*\) .*/\1/p' <<<"$line")
  if [ "$fell" = "-" ] || [ -z "$fell" ]; then
    echo "[ShortGames] the idle town centre stood after $fall_by minutes: ${line%% winner*}"
    status=1
  fi
done <"$out/idle"
if ! grep -q ' end conquest ' "$out/mirror"; then
  echo "[ShortGames] the mirror duel did not end by conquest by minute $win_by"
  status=1
fi
echo "[ShortGames] short games in $(( $(date +%s) - start )) s"
exit $status

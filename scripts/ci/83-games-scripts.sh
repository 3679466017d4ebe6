#!/usr/bin/env bash
# computer-games plays the standard scripts of the tree its DATA_DIR lies in (DATA_DIR/../ai_scripts),
# whatever tree the program was built from, so two runs can differ by their scripts alone. Its first line
# names the folder and a digest of the scripts: the same for a copy, another for a copy with one byte
# changed. The scripts are read before the games start: a run whose folder goes away under it plays the
# same games as one left alone.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
root=$PWD
fm_release computer-games || exit 1
games=$root/build/release/tools/digest-trace/computer-games
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
start=$(date +%s)
status=0

# tree <name>: a data tree of its own, the tables and map texts shared, the scripts copied. The tables'
# folder is one of links to files: a link to the folder would lead DATA_DIR/.. back to the source tree.
tree() {
  mkdir -p "$work/$1/assets"
  cp -rs "$root/assets/extracted_data" "$work/$1/assets/extracted_data"
  ln -s "$root/assets/map_scripts" "$work/$1/assets/map_scripts"
  cp -r "$root/assets/ai_scripts" "$work/$1/assets/ai_scripts"
}
tree same
tree changed
tree gone
echo ";" >>"$(ls "$work/changed/assets/ai_scripts/"*.per | head -n 1)"

# first <name>: the first line of a one-minute game on that tree.
first() {
  "$games" "$work/$1/assets/extracted_data" --seeds 1-1 --against idle --minutes 1 --jobs 1 2>&1 | head -n 1
}
source_line=$("$games" "$root/assets/extracted_data" --seeds 1-1 --against idle --minutes 1 --jobs 1 2>&1 | head -n 1)
same=$(first same)
changed=$(first changed)
digest() { sed -n 's/^scripts .* files [0-9]* digest \([0-9a-f]*\)$/\1/p' <<<"$1"; }
for line in "$source_line" "$same" "$changed"; do
  if [ -z "$(digest "$line")" ]; then echo "[GamesScripts] no scripts line: ${line:-nothing}"; status=1; fi
done
if [ "$same" != "scripts $work/same/assets/ai_scripts files ${source_line#scripts * files }" ]; then
  echo "[GamesScripts] a copy of the scripts is told apart: '$source_line' and '$same'"
  status=1
fi
if [ -n "$(digest "$changed")" ] && [ "$(digest "$changed")" = "$(digest "$same")" ]; then
  echo "[GamesScripts] a changed script keeps the digest: '$changed'"
  status=1
fi

# A tree without scripts plays no game: its computer seat would stand idle.
tree none
rm -rf "$work/none/assets/ai_scripts"
if none=$("$games" "$work/none/assets/extracted_data" --seeds 1-1 --against idle --minutes 1 --jobs 1 2>&1) ||
  grep -q '^game ' <<<"$none"; then
  echo "[GamesScripts] a tree without scripts was played: ${none:-status 0}"
  status=1
fi

# Three short games, one at a time; the scripts folder is removed once the first has ended, before the
# third begins.
"$games" "$work/same/assets/extracted_data" --seeds 1-3 --against rush --minutes 3 --jobs 1 --trace 1 >"$work/kept" 2>&1
"$games" "$work/gone/assets/extracted_data" --seeds 1-3 --against rush --minutes 3 --jobs 1 --trace 1 >"$work/removed" 2>&1 &
run=$!
for _ in $(seq 1 600); do
  grep -q '^game ' "$work/removed" && break
  sleep 0.05
done
rm -rf "$work/gone/assets/ai_scripts"
wait "$run"
kept=$(grep -E '^(minute|game) ' "$work/kept" | sed -E 's/ think [0-9]+//')
removed=$(grep -E '^(minute|game) ' "$work/removed" | sed -E 's/ think [0-9]+//')
if [ "$(grep -c '^game rush .* winner ' <<<"$kept")" != 3 ] || [ "$kept" != "$removed" ]; then
  echo "[GamesScripts] the games of a run whose scripts went away differ from those of one left alone:"
  diff <(echo "$kept") <(echo "$removed") | head -n 8
  status=1
fi
# Seeds given as a list play those games in that order; a range longer than any run is refused.
seeds=$("$games" "$work/same/assets/extracted_data" --seeds 3,1-2 --against idle --minutes 1 --jobs 2 2>&1 |
  sed -n 's/^game .* seed \([0-9]*\) .*/\1/p' | tr '\n' ' ')
if [ "$seeds" != "3 1 2 " ]; then
  echo "[GamesScripts] --seeds 3,1-2 played the seeds '$seeds'"
  status=1
fi
if "$games" "$work/same/assets/extracted_data" --seeds 1-1000000000 --against idle --minutes 1 >/dev/null 2>&1; then
  echo "[GamesScripts] a billion seeds were taken"
  status=1
fi
echo "[GamesScripts] $same; the changed copy's digest $(digest "$changed"); $(( $(date +%s) - start )) s"
exit $status

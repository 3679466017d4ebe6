#!/usr/bin/env bash
# The water check too long for the sanitizer build's CTests: "fishing" ends on two computer games on the
# islands, up to 25 minutes each, stepped side by side. It runs on the release build, as ./play.sh builds
# it, from its game folder; the per-minute status lines of those games are kept in build/water/fishing.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
export SDL_VIDEODRIVER=offscreen
out=$PWD/build/water
mkdir -p "$out"
# The same line as in ./play.sh.
fm_release fieldmarch sample_data || exit 1
cd build/release/game/run || exit 1
start=$(date +%s)
RSG_VERIFY_ONLY=fishing RSG_AI_TRACE=1 ../../app/fieldmarch --verify 1 >"$out/fishing" 2>&1
status=$?
line=$(grep -m1 '^fishing=' "$out/fishing")
echo "[Water] ${line:-no result line (exit status $status)}; $(( $(date +%s) - start )) s"
if [ "$status" -ne 0 ] || [ "$line" != "fishing=ok" ]; then
  grep '^AI water min' "$out/fishing" | tail -n 2
  exit 1
fi
exit 0

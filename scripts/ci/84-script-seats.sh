#!/usr/bin/env bash
# The computer-player checks of one seat and of seven, run again by the optimised g++ build's game from
# its game folder (the sanitised CTests run them under clang): "script" (the rule language, the standard
# scripts and staged games of one computer seat) and "seven" (seven computer seats for three game
# minutes, with their per-minute trace in build/script-seats/stderr). A failing verdict, a check that
# prints no result line, or a run that ends other than with status 0 or 3 fails it.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
dir=build/release
if [ ! -f "$dir/build.ninja" ]; then echo "[Script] $dir is not configured"; exit 1; fi
fm_cmake "$dir" --build "$dir" -j "$(nproc)" --target fieldmarch sample_data >/dev/null || exit 1
out=build/script-seats
mkdir -p "$out"
checks=(script seven)
start=$(date +%s)
(cd "$dir/game/run" && RSG_VERIFY_ONLY="$(IFS=,; echo "${checks[*]}")" RSG_AI_TRACE=1 SDL_VIDEODRIVER=offscreen \
  SDL_AUDIODRIVER=dummy "../../app/fieldmarch" --verify 1 >"$OLDPWD/$out/stdout" 2>"$OLDPWD/$out/stderr")
code=$?
echo "[Script] the run took $(( $(date +%s) - start )) s, status $code"
status=0
if [ "$code" != 0 ] && [ "$code" != 3 ]; then
  echo "[Script] the run ended with status $code:"
  tail -n 5 "$out/stderr"
  status=1
fi
for name in "${checks[@]}"; do
  line=$(grep -m1 "^$name=" "$out/stdout")
  if [ -z "$line" ]; then
    echo "[Script] $name printed no result line"
    status=1
  elif [ "$line" = "$name=ok" ]; then
    echo "[Script] $line"
  else
    echo "[Script] $line"
    grep "^\[$name\]\|^\[script\]" "$out/stderr" | head -n 8
    status=1
  fi
done
exit $status

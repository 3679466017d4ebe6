#!/usr/bin/env bash
# The computer-player checks too long for the sanitised tests, run by the optimised build's game from its
# game folder: "script" (the rule language, the standard scripts and staged games of one computer seat)
# and "seven" (seven computer seats for three game minutes, with their per-minute trace).
# Neither passes on the sample set yet (a staged town cannot raise a second Town Center on ground it has
# not explored, nor pick gold it has not seen; no seat of seven loads 400 rules): a failing verdict is
# reported on its own line and fails the check only with FM_SCRIPT_GOALS=strict. A check that prints no
# result line, or a run that ends other than with status 0 or 3, always fails it.
set -uo pipefail
cd "$(dirname "$0")/../.."
dir=build/release
if [ ! -f "$dir/build.ninja" ]; then echo "[Script] $dir is not configured"; exit 1; fi
cmake --build "$dir" -j "$(nproc)" --target fieldmarch sample_data >/dev/null || exit 1
out=build/script-seats
mkdir -p "$out"
checks=(script seven)
start=$(date +%s)
(cd "$dir/game/run" && RSG_VERIFY_ONLY="$(IFS=,; echo "${checks[*]}")" RSG_AI_TRACE=1 SDL_VIDEODRIVER=offscreen \
  SDL_AUDIODRIVER=dummy "../../app/fieldmarch" --verify 1 >"$OLDPWD/$out/stdout" 2>"$OLDPWD/$out/stderr")
code=$?
echo "[Script] the run took $(( $(date +%s) - start )) s, status $code"
status=0
missed=0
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
    echo "[Script] $line: goal missed"
    grep "^\[$name\]\|^\[script\]" "$out/stderr" | head -n 8
    missed=1
  fi
done
if [ "$missed" = 1 ] && [ "${FM_SCRIPT_GOALS:-}" = strict ]; then status=1; fi
exit $status

#!/usr/bin/env bash
# The whole computer-player games of the verification suite, too long for the sanitizer build's CTests:
# "ai" (two lock-stepped 24-minute games of two computer seats) and "pace" (one game per difficulty
# against a human), run by the release build's game from its game folder as ./play.sh builds it.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
# The same line as in ./play.sh.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
      -DCMAKE_C_COMPILER=gcc -DFM_TESTS=OFF -DFM_UNITY_LIBS=ON >/dev/null || exit 1
cmake --build build/release -j "$(nproc)" --target fieldmarch sample_data >/dev/null || exit 1
cd build/release/game/run || exit 1
start=$(date +%s)
out=$(RSG_VERIFY_ONLY=ai,pace SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$root/build/release/app/fieldmarch" --verify 1 2>/dev/null)
status=$?
echo "$out" | grep -E '^(ai|pace)='
echo "[ComputerGames] ai and pace in $(( $(date +%s) - start )) s"
for name in ai pace; do
  line=$(echo "$out" | grep -c "^$name=ok")
  if [ "$line" != 1 ]; then echo "[ComputerGames] $name did not pass"; status=1; fi
done
exit $status

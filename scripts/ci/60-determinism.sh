#!/usr/bin/env bash
# The fixed games of tools/digest-trace (the scripted one of tests/determinism/commands.txt, one with
# computer seats, one started from the sample scenario with triggers) traced by four builds: the
# clang sanitizer build of ./test.sh (its simulation, computer player and map libraries at -O2, the
# save and the trace program's own files at -O0), the clang -O2 build of 20-clang-O2.sh, the g++ -O2
# release build (build/release, configured exactly as ./play.sh configures it, so a later ./play.sh
# reuses it) and g++ at -O0 (whose map test 70-map-digests.sh builds); of the last two only the trace
# program is built here. The simulation thus runs at -O0 under g++ only. The four traces must be byte-identical; else
# the first differing line of each is shown. Then the trace program's economy game (one computer seat
# alone) and its game of eight computer seats in two worlds from the two optimised builds.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
data=assets/extracted_data
script=tests/determinism/commands.txt
out=build/determinism
mkdir -p "$out"

# Builds that CI made already get only the trace target brought up to date.
for dir in build/test build/clang; do
  if [ ! -f "$dir/build.ninja" ]; then echo "[Determinism] $dir is not configured"; exit 1; fi
done
fm_release digest-trace
# Every build pastes the library files together in batches (FM_UNITY_LIBS: half the -O0 build's time, 40 %
# of the release build's); the batches hold only files scripts/unity-safe.py finds safe to paste.
fm_gcc_O0 digest-trace
builds=(build/test build/clang build/release build/det-gcc-O0)
for dir in "${builds[@]}"; do
  fm_cmake "$dir" --build "$dir" -j "$(nproc)" --target digest-trace >/dev/null
done

names=()
for dir in "${builds[@]}"; do
  name=$(basename "$dir")
  "$dir/tools/digest-trace/digest-trace" "$data" "$script" >"$out/$name.trace"
  names+=("$name")
done

status=0
first="$out/${names[0]}.trace"
# 16 lines of the scripted game, 8 of the game with computer seats, 8 of the scenario game and its
# trigger count.
lines=33
if [ "$(wc -l <"$first")" -ne $lines ]; then echo "[Determinism] ${names[0]} printed $(wc -l <"$first") lines, not $lines"; status=1; fi
for name in "${names[@]:1}"; do
  if ! cmp -s "$first" "$out/$name.trace"; then
    line=$(cmp "$first" "$out/$name.trace" | sed -n 's/.* line \([0-9]*\).*/\1/p')
    line=${line:-1}
    echo "[Determinism] ${names[0]} and $name differ first at line $line:"
    echo "  ${names[0]}: $(sed -n "${line}p" "$first")"
    echo "  $name: $(sed -n "${line}p" "$out/$name.trace")"
    status=1
  fi
done
# pair --<game> <arguments...> -- <arguments...>: the game of the two optimised builds, played at once (a
# core each), build/release with the first arguments and build/clang with the second, into
# $out/<build>.<game>; a failure shows the last line it printed. both --<game> <arguments...>: the same
# arguments to both.
pair() {
  local game=${1#--} pids=() dir i=0 release=() clang=()
  while [ "$1" != -- ]; do release+=("$1"); shift; done
  shift
  clang=("$@")
  fm_game build/release "$out/release.$game" "${release[@]}" &
  pids+=($!)
  fm_game build/clang "$out/clang.$game" "${clang[@]}" &
  pids+=($!)
  for dir in build/release build/clang; do
    if ! wait "${pids[$i]}"; then
      echo "[Determinism] $(basename "$dir"): $(tail -n 1 "$out/$(basename "$dir").$game")"
      status=1
    fi
    i=$((i + 1))
  done
}
both() { pair "$@" -- "$@"; }

# One computer seat alone on the map for twelve game minutes must gather all four resources, train
# villagers and build a house; the two optimised builds, and the release build on one thread, must agree
# on every minute of it (the sanitizer builds would take minutes over it).
both --economy
build/release/tools/digest-trace/digest-trace "$data" --economy 12 1 >"$out/release-1.economy" || true
if ! cmp -s "$out/release.economy" "$out/clang.economy" || ! cmp -s "$out/release.economy" "$out/release-1.economy"; then
  echo "[Determinism] the computer seat's economy differs between build/release, build/clang and one thread"
  status=1
fi
# Eight computer seats in two worlds started alike for ten game minutes: the worlds must agree every
# minute, and the two optimised builds on all of it (about 11 s in build/release). build/clang plays the
# first world alone, whose lines must be the release build's: the twin only shows a world that leans on
# another world in its process, which one build finds as well as two (a second world cost ~10 processor s).
pair --eight 10 2 -- --eight 10 1
if ! cmp -s "$out/release.eight" "$out/clang.eight"; then
  echo "[Determinism] the eight computer seats' game differs between build/release and build/clang"
  status=1
fi
# The computer seat against a player who never moves, for thirty game minutes: it must reach the second
# age, keep its villagers to the script's targets, build an army, harm the idle town, and wall itself in
# with a gate; the two optimised builds must agree on every minute of it. 82-duel.sh's idle game of
# seed 42 is this game, played once when both run.
both --play 30 42
if ! cmp -s "$out/release.play" "$out/clang.play"; then
  echo "[Determinism] the game against an idle player differs between build/release and build/clang"
  status=1
fi
# The synthetic disc (DEMO.SCN and the campaigns) written by the clang sanitizer build and by the g++
# release build: the same bytes.
for dir in build/test build/release; do
  fm_cmake "$dir" --build "$dir" -j "$(nproc)" --target discgen >/dev/null
  rm -rf "$out/disc-$(basename "$dir")"
  "$dir/tools/samples/discgen" "$out/disc-$(basename "$dir")"
done
if ! diff -r "$out/disc-test" "$out/disc-release" >/dev/null; then
  echo "[Determinism] the synthetic disc differs between build/test and build/release"
  status=1
fi
[ $status -eq 0 ] && echo "[Determinism] four builds, one trace ($(wc -l <"$first") digests); $(sed -n 's/^economy minute 12 //p' "$out/release.economy")"
exit $status

#!/usr/bin/env bash
# Unattended games of the release build, as ./play.sh starts it (build/release/game/run, SDL's
# offscreen video driver). A table of screenshot runs, each checked by properties of its picture
# (tests/app/play/PlayCheck.cpp: regions from the interface layout, colours from the sample palette;
# never a stored image), with every picture left as PNG in build/release/play-check/ to look at. Then
# one played run with sound under SDL's disk audio driver, ended by SIGTERM as a closed window ends it
# once its scripted steps are through, and beside it the same run from the sanitizer build, ended alike.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=offscreen
# The software rasteriser draws on the calling thread: the runs that last a wall time or a span of game
# time (the gathering, the played runs) then take half the processor time, at slower frames.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
root=$PWD
out=$root/build/release/play-check
terrain=$root/assets/extracted_data/terrain.json

if [ ! -f build/test/build.ninja ]; then echo "[Play] build/test is not configured"; exit 1; fi
# The same line as in ./play.sh.
fm_release fieldmarch sample_data || exit 1
fm_cmake "build/test" --build "build/test" -j "$(nproc)" --target fieldmarch sample_data play_check >/dev/null || exit 1
check=$root/build/test/tests/play_check
rm -rf "$out"
mkdir -p "$out"

# name | options after "--game --seed 42" | checks of the picture. Box and click positions are frame
# pixels of the 1024 x 768 window: player 1's town centre fills the middle, its villagers and scout
# stand round it, open grass lies to its upper left (the house of "building": a villager, the Buildings
# page, Build House, a click). The marker of "order-0" plays its shrinking frames in a quarter second of
# wall time from the first frame that shows it (a loaded machine's slow frame once caught it already
# faded), and is asked for in a small share of its box, against the same ground in "selection".
select='down:150,250;move:500,400;up:880,560'
# No resource lies on the ground explored at the start, so the gathering runs show the whole map: the
# box, one villager picked, a move, a click on the minimap beside the town (the view moves to the forest,
# some 19 tiles out) and a right click on a tree at its edge. By game second 60 the villager carries
# wood (a row of the unit panel that "gather-0", the same villager just sent, lacks) or has handed it in
# (the top bar's wood figure is no longer the start's): it reaches the tree at 35 to 45 (the clicks land
# at game times a slow frame moves on) and its first strokes bring wood a few seconds later, so a picture
# at 45 caught it with empty hands on a loaded machine. The villager is picked before anything walks:
# eight frames are any number of ticks on a slow machine, and a click after the move would find its spot
# empty. The game runs on wall time, so the picture waits for the game's clock to reach 60 seconds
# ("--shot-after"; frames counted gave too few on a slow machine). Once its steps are given the game
# runs at 800 % ("--speed"; the steps themselves at 100 %, so they land at the game times they did): the
# wait was a whole core drawing frames for 30 s at the speed keys' 200 %, 8 s now.
gather="$select;212,320;right:200,480;884,726;right:432,530"
# The computer opponent's town (tile 25, 60 at seed 42), at the start and six game minutes later: more
# of its colour (houses, a camp, villagers) than at the start.
runs=(
  "start|--frames 30|start"
  "zoomed-out|--zoom 0.4 --frames 30|dark"
  "selection|--clicks $select --frames 10|start bars 100 panel 0.08"
  "order-0|--clicks $select;right:200,480 --frames 1|bars 100 marker $out/selection.bmp 200 480 0.01"
  # The ordered units walk 60 frames at 400 %: the game time 240 frames at 100 % gave, a quarter drawn.
  "order|--speed 400 --clicks $select;right:200,480 --frames 60|bars 100 nearer $out/order-0.bmp 200 480"
  "building|--clicks 212,320;key:b;key:e;300,220 --frames 10|site 300 215 panel 0.08"
  "battle|--battle 3 --select-all SPRMN --frames 30|players 0 1 bars 60"
  "gather-0|--reveal all --speed 800 --clicks $gather --frames 1|panel 0.08"
  "gather|--reveal all --speed 800 --clicks $gather --frames 1 --shot-after 60|changed $out/gather-0.bmp 0.01 30,4,60,20 290,695,80,32"
  "opponent-0|--reveal all --look 25 60 --zoom 0.6 --frames 10|players 1 1"
  "opponent|--reveal all --advance 360 --look 25 60 --zoom 0.6 --frames 10|players 1 1 grown 1 $out/opponent-0.bmp 1.2"
  # The same town twenty game minutes in, for a person to judge a grown town.
  "town-20min|--reveal all --advance 1200 --look 25 60 --zoom 0.6 --frames 10|players 1 1 grown 1 $out/opponent-0.bmp 1.2"
  # The frame a player reads at each screen size and widened: stockpile figures on a plain well with their
  # icons, labelled bar buttons, and no false command slots in the panel.
  "reading-800|--resolution 800x600 --frames 10|topbar slots"
  "reading-1024|--frames 10|topbar slots"
  "reading-1280|--resolution 1280x1024 --frames 10|topbar slots"
  "reading-wide|--frame-width 1920 --frames 10|topbar slots"
)

# shoot <name> <options>: the release game run for one picture, its output in $out/<name>.log and its
# status in $out/<name>.status.
shoot() {
  local name=$1 args
  read -r -a args <<<"$2"
  (cd build/release/game/run && SDL_AUDIODRIVER=dummy timeout 300 ../../app/fieldmarch --game --seed 42 \
       "${args[@]}" --screenshot "$out/$name.bmp") >"$out/$name.log" 2>&1
  echo $? >"$out/$name.status"
}
# A run spends about half its time starting on one core, so the runs go two at a time (a core each at
# most): what each checks waits for game time, or for frames that a busier core only makes longer.
pool=$(( $(nproc) / 2 > 2 ? $(nproc) / 2 : 2 ))
declare -A options_of checks_of
names=()
for row in "${runs[@]}"; do
  IFS='|' read -r name options checks <<<"$row"
  names+=("$name")
  options_of[$name]=$options
  checks_of[$name]=$checks
  while [ "$(jobs -rp | wc -l)" -ge "$pool" ]; do wait -n; done
  shoot "$name" "$options" &
done
# A battle played out (120 game seconds run before the first frame) leaves fewer entities than one just
# begun: the fallen leave the world. The end-of-game line counts them; its frames are measured from the
# 61st.
for advance in 0 120; do
  while [ "$(jobs -rp | wc -l)" -ge "$pool" ]; do wait -n; done
  shoot "battle-$advance" "--battle 3 --advance $advance --frames 62" &
done
wait

status=0
# The gathering run's game time, from its end line: 60 seconds at least.
gathered=$(sed -n 's/.*; \([0-9.]*\) game seconds;.*/\1/p' "$out/gather.log" | head -n 1)
echo "[Play] gather: ${gathered:-?} game seconds"
if ! awk -v s="${gathered:-0}" 'BEGIN { exit !(s >= 60) }'; then
  echo "[Play] gather: its picture came before 60 game seconds: FAILED"
  status=1
fi
# The sample art's contact sheets beside the played pictures, so one folder shows what a player sees.
cp build/release/samples/contact-sheet*.png "$out/" 2>/dev/null
for name in "${names[@]}"; do
  shot=$out/$name.bmp
  code=$(cat "$out/$name.status")
  if [ "$code" -ne 0 ] || [ ! -s "$shot" ]; then
    echo "[Play] $name: status $code, $( [ -s "$shot" ] && echo "a picture" || echo "no picture" ) (log: $out/$name.log)"
    tail -5 "$out/$name.log"
    status=1
    continue
  fi
  command -v ffmpeg >/dev/null && ffmpeg -loglevel error -y -i "$shot" "$out/$name.png"
  read -r -a tests <<<"${checks_of[$name]}"
  "$check" "$shot" "$terrain" "${tests[@]}" || status=1
done

declare -A entities
for advance in 0 120; do
  [ "$(cat "$out/battle-$advance.status")" -eq 0 ] || status=1
  line=$(grep -m1 'frames, average' "$out/battle-$advance.log")
  echo "[Play] battle after $advance s: ${line:-no end-of-game line}"
  entities[$advance]=$(sed -n 's/.*; \([0-9][0-9]*\) entities$/\1/p' <<<"$line")
done
if [ -z "${entities[0]}" ] || [ -z "${entities[120]}" ] || [ "${entities[120]}" -ge "${entities[0]}" ]; then
  echo "[Play] battle: ${entities[120]:-?} entities after 120 s, not fewer than ${entities[0]:-?} at once: FAILED"
  status=1
fi

# The played run: the gathering run's steps (select, move, one villager sent to a tree in the view the
# minimap click moved to), then a hundred idle pointer moves while it gathers (one step every eight
# frames), then the same villager lays out a house (the Buildings page, Build House, a click on open
# grass), and, the view moved back below the town, the town centre at its top trains a villager.
wait=$(printf 'move:700,300;%.0s' $(seq 1 100))
played="$gather;${wait}key:b;key:e;700,250;899,714;620,80;key:c"
# played <build> <log> <audio> <limit> <least>: the build's game on the played steps, ended by SIGTERM three
# seconds after the game says its last scripted step was given (the training it asks for begun), or at
# <limit> seconds, but not before <least>; "<status> <seconds to the last step, or nothing>" in <log>.end.
played() {
  local begun=$SECONDS game through end
  (cd "$1/game/run" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$3" exec ../../app/fieldmarch \
       --game --seed 42 --reveal all --frames 1 --clicks "$played") >"$2" 2>&1 &
  game=$!
  until grep -q '^\[App\] the scripted steps are all given' "$2" || ! kill -0 $game 2>/dev/null ||
        [ $((SECONDS - begun)) -ge "$4" ]; do sleep 1; done
  through=$((SECONDS - begun))
  end=$((through + 3 < $4 ? through + 3 : $4))
  grep -q '^\[App\] the scripted steps are all given' "$2" || through=
  [ "$end" -ge "$5" ] || end=$5
  while [ $((SECONDS - begun)) -lt "$end" ] && kill -0 $game 2>/dev/null; do sleep 1; done
  kill -TERM $game 2>/dev/null
  wait $game
  echo "$? $through" >"$2.end"
}
# The sanitizer build's run beside the other, 30 seconds at most whatever its frames cost. It had lasted
# 30 seconds whatever its steps: the last ten, after them, drew more of the same idle game.
played build/test "$out/played-sanitizer.log" "$out/played-sanitizer.raw" 30 0 &
sanitizer=$!
# The release build's run lasts twelve seconds at least, for the ten of sound checked below; a script not
# through in four minutes fails the check.
log=$out/played.log
begun=$SECONDS
played build/release "$log" "$out/played.raw" 240 12
read -r code through <"$log.end"
line=$(grep -m1 'frames, average' "$log")
echo "[Play] played $((SECONDS - begun)) s, the script through after ${through:-(never)} s: status $code; ${line:-no end-of-game line}"
[ $code -eq 0 ] && [ -n "$line" ] && [ -n "$through" ] || status=1
# Every text the unattended games drew is wording: the text renderer names each string-table entry drawn
# while it still reads as its stand-in caption (a word and the entry's own id).
shown=$(cat "$out"/*.log 2>/dev/null | sed -n 's/^\[Text\] a placeholder is shown: //p' | sort -u)
if [ -n "$shown" ]; then
  echo "[Play] placeholder texts shown during the unattended games: FAILED"
  sed 's/^/[Play]   /' <<<"$shown"
  status=1
else
  echo "[Play] no placeholder text shown during the unattended games"
fi

# The disk driver writes the device's 16-bit stereo at 44100 Hz: some sound within the first seconds,
# while the selection and order voices play.
python3 - "$out/played.raw" <<'EOF' || status=1
import array, sys
data = array.array('h')
with open(sys.argv[1], 'rb') as f:
    data.frombytes(f.read(44100 * 4 * 10))
second = 44100 * 2
peaks = [max((abs(v) for v in data[i:i + second]), default=0) for i in range(0, len(data), second)]
print("[Play] played audio, peak of each of the first seconds: " + " ".join(str(p) for p in peaks))
sys.exit(0 if any(p > 64 for p in peaks[:6]) else 1)
EOF

wait $sanitizer
read -r code through <"$out/played-sanitizer.log.end"
if [ "$code" -ne 0 ] || grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$out/played-sanitizer.log"; then
  echo "[Play] the sanitizer build's run: status $code (log: $out/played-sanitizer.log)"
  grep -m5 -E 'Sanitizer|runtime error' "$out/played-sanitizer.log"
  status=1
else
  echo "[Play] the sanitizer build's run: status 0, no report; the script through after ${through:-(never)} s"
fi
exit $status

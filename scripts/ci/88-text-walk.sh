#!/usr/bin/env bash
# Every text a person reads, measured: the release build run once per view (a menu screen, an in-game
# dialog or page, an editor tab; the game's dialogs and pages several a game, the editor's tabs several an
# editor) with FM_TEXT_RECORD set, so that the text renderer writes down each text's ink and the box its
# widget gave it, and the frame's faults are said at the screenshot: a text past its box or the frame, two
# texts over each other, a marked choice that looks like an unmarked one, a placeholder in place of
# wording. Menus are drawn at 800 x 600 only (their art is that size); the game and the editor at every
# size the options offer. The pictures and records stay in build/release/text-walk/ to look at. Before the
# walk, scripts/ci/text_ids.py holds every string id the screens, dialogs and editor name against the
# sample string table. Usage: 88-text-walk.sh [name-filter]
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
export SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=0
root=$PWD
out=$root/build/release/text-walk
filter=${1:-}
fm_release fieldmarch sample_data || exit 1
rm -rf "$out"
mkdir -p "$out"
# First the string ids the code names, against the sample string table.
python3 scripts/ci/text_ids.py "$root"
ids=$?

game='--game --seed 42 --frames 5'
# The game menu's entries, by its top at each size: the entry k is at (x, top + 35 k + 15).
declare -A menu_x=([800x600]=407 [1024x768]=519 [1280x1024]=647)
declare -A menu_top=([800x600]=163 [1024x768]=247 [1280x1024]=375)
# The editor's Menu button and its units tab's Place row, whose help line shows under the pointer.
declare -A editor_menu_x=([800x600]=768 [1024x768]=992 [1280x1024]=1248)
declare -A editor_place_y=([800x600]=463 [1024x768]=631 [1280x1024]=887)
sizes=(800x600 1024x768 1280x1024)

# name | sizes ("menus" for 800 x 600 alone, "all" for the three) | options. @X@ and @Y<k>@ are the
# game menu's entry k at the size run.
views=(
  "main|menus|--menu main --frames 3"
  "single|menus|--menu single --frames 3"
  "setup|menus|--menu setup --frames 3"
  "regicide|menus|--menu regicide --frames 3"
  "deathmatch|menus|--menu deathmatch --frames 3"
  "setup-team|menus|--menu setup --frames 3 --clicks '470,97'"
  "setup-civ|menus|--menu setup --frames 3 --clicks '300,97'"
  "setup-map|menus|--menu setup --frames 3 --clicks '680,156'"
  "lobby|menus|--menu multiplayer --frames 5 --clicks '600,455'"
  "lobby-team|menus|--menu multiplayer --frames 5 --clicks '600,455;470,97'"
  "map-editor|menus|--menu main --frames 3 --clicks '233,290'"
  "options|menus|--menu options --frames 3"
  "history|menus|--menu history --frames 3"
  "history-topic|menus|--menu history --frames 3 --clicks '100,200'"
  "multiplayer|menus|--menu multiplayer --frames 3"
  "loading|menus|--menu loading --frames 3"
  "campaigns|menus|--menu campaigns --frames 3"
  "aftermath|menus|--menu aftermath --frames 3"
  "scenarios|menus|--menu scenarios --frames 3"
  "briefing|menus|--menu scenarios --frames 3 --clicks '300,560;400,300'"
  "custom|menus|--menu custom --frames 3"
  "learn|menus|--menu learn --frames 3"
  "campaign1|menus|--menu campaign1 --frames 3"
  "campaign2|menus|--menu campaign2 --frames 3"
)
# The in-game views one game a size: each one's steps, a picture ("shot:" in the script), and Escape
# until the game shows alone again, so the next one opens on the plain game as a lone view's start.
# A step every third frame: each view is drawn three frames after its steps, as the lone views are
# drawn a few frames after theirs. name | steps | the Escapes that close it.
chain_names=(game-views statistics editor)
declare -A chain_options=([game-views]="$game --step-frames 3" [statistics]="$game --step-frames 3 --achievements 1"
                          [editor]="--editor --frames 3 --step-frames 3")
game_views=(
  "game||0"
  "game-menu|key:F10|1"
  "game-options|key:F10;@X@,@Y5@|2"
  "game-leave|key:F10;@X@,@Y0@|2"
  "diplomacy|key:F9|1"
  "objectives|key:F5|1"
  "chat|key:Return|1"
  "chat-to|key:F6|1"
  "tech-tree|key:F2|1"
  "save|key:F7|1"
)
# The statistics pages one game a size: a click on a page's tab (@T<k>@), the pointer off it again.
statistics=(
  "statistics-1||0"
  "statistics-2|@T1@;move:0,0|0"
  "statistics-3|@T2@;move:0,0|0"
  "statistics-4|@T3@;move:0,0|0"
  "statistics-5|@T4@;move:0,0|0"
  "timeline|@T5@;move:0,0|0"
)
# The editor's tabs one editor a size, each opened by a click on its button (@E<k>@), the pointer then
# off the buttons; the units tab's help line under the pointer; last the editor's menu over the first tab.
editor=("editor-tab1||0")
for tab in 2 3 4 5 6 7 8 9 10; do editor+=("editor-tab$tab|@E$tab@;move:0,0|0"); done
editor+=("editor-units-help|@E4@;move:440,@PY@|0" "editor-menu|@E1@;move:0,0;@MX@,25|0")

start=$(date +%s)
jobs_file=$out/jobs
: >"$jobs_file"
# The options with the positions of the size put in.
placed() {
  local o=$1 size=$2
  o=${o//@X@/${menu_x[$size]}}
  o=${o//@MX@/${editor_menu_x[$size]}}
  o=${o//@PY@/${editor_place_y[$size]}}
  for k in 0 1 2 3 4 5 6 7; do o=${o//@Y$k@/$(( ${menu_top[$size]} + 35 * k + 15 ))}; done
  # The editor's tab buttons, 109 x 22 in two rows of five from (2, 2), at every size.
  for k in 1 2 3 4 5 6 7 8 9 10; do o=${o//@E$k@/$(( 2 + 112 * ((k - 1) % 5) + 54 )),$(( k <= 5 ? 13 : 37 ))}; done
  # The statistics page is centred; its tab k is at (130 + 108 k, 565) on its 800 x 600.
  local w=${size%x*} h=${size#*x}
  for k in 0 1 2 3 4 5; do o=${o//@T$k@/$(( (w - 800) / 2 + 130 + 108 * k )),$(( (h - 600) / 2 + 565 ))}; done
  printf '%s' "$o"
}
# A job: its process's name, size, options, and the views it shows (space-separated; one for a lone view).
views_file=$out/views
: >"$views_file"
for v in "${views[@]}"; do
  IFS='|' read -r name where options <<<"$v"
  [ -n "$filter" ] && [[ "$name" != *$filter* ]] && continue
  run_sizes=("${sizes[@]}")
  [ "$where" = menus ] && run_sizes=(800x600)
  for size in "${run_sizes[@]}"; do
    printf '%s\t%s\t%s\t%s\n' "$name-$size" "$size" "$(placed "$options" "$size")" "$name-$size" >>"$jobs_file"
    echo "$name-$size" >>"$views_file"
  done
done
for chain_name in "${chain_names[@]}"; do
for size in "${sizes[@]}"; do
  clicks='' shown=''
  declare -n chained=${chain_name//-/_}
  for v in "${chained[@]}"; do
    IFS='|' read -r name steps escapes <<<"$v"
    [ -n "$filter" ] && [[ "$name" != *$filter* ]] && continue
    [ -n "$steps" ] && clicks+="$steps;"
    clicks+="shot:$out/$name-$size.bmp;"
    for ((k = 0; k < escapes; k++)); do clicks+="key:Escape;"; done
    shown+=" $name-$size"
    echo "$name-$size" >>"$views_file"
  done
  [ -z "$shown" ] && continue
  printf '%s\t%s\t%s\t%s\n' "$chain_name-$size" "$size" \
    "$(placed "${chain_options[$chain_name]} --clicks '${clicks%;}'" "$size")" "${shown# }" >>"$jobs_file"
  unset -n chained
done
done

# One view: its own profile folder, its record, its picture; the faults' lines in NAME.faults.
# A process showing several views writes each one's picture at its "shot:" step and ends on a picture
# of its own; the record's part headed by a view's picture holds that view's texts and faults.
run_one() {
  local name=$1 size=$2 options=$3 shown=$4
  local home=$out/home/$name record=$out/$name.record
  mkdir -p "$home"
  local last=$out/$name.bmp
  [ "$shown" != "$name" ] && last=$out/$name.end.bmp
  (cd "$root/build/release/game/run" &&
   eval "XDG_DATA_HOME='$home' FM_TEXT_RECORD='$record' timeout 120 ../../app/fieldmarch \
         --resolution $size --screenshot '$last' --no-movies --mute $options" \
         >"$out/$name.out" 2>"$out/$name.err")
  local status=$?
  local view
  for view in $shown; do
    awk -v head="== $out/$view.bmp " 'index($0, "== ") == 1 { on = index($0, head) == 1 } on' "$record" \
      >"$out/$view.texts"
    sed -n 's/^fault //p' "$out/$view.texts" >"$out/$view.faults"
    grep -qF "[App] Wrote screenshot $out/$view.bmp " "$out/$name.out" ||
      echo "no picture (exit status $status)" >>"$out/$view.faults"
  done
  rm -f "$record"
  rm -rf "$home"
}
export -f run_one
export out root
# The runs of several views first: the longest, they would otherwise end the walk alone on their cores.
{ awk -F'\t' '$4 ~ / /' "$jobs_file"; awk -F'\t' '$4 !~ / /' "$jobs_file"; } | tr '\n' '\0' |
  xargs -0 -P "$(nproc)" -I{} bash -c \
  'IFS=$'"'"'\t'"'"' read -r n s o v <<<"{}"; run_one "$n" "$s" "$o" "$v"'

views_run=0 failed=0 faults=0
while read -r name; do
  views_run=$((views_run + 1))
  n=$(wc -l <"$out/$name.faults")
  if [ "$n" -gt 0 ]; then
    failed=$((failed + 1)); faults=$((faults + n))
    echo "[Text] $name: $n fault(s)"
    sed 's/^/    /' "$out/$name.faults" | head -n 12
  fi
done <"$views_file"
echo "[Text] $views_run views in $(wc -l <"$jobs_file") runs, $failed with faults, $faults faults; $(( $(date +%s) - start )) s"
[ "$failed" -eq 0 ] && [ "$ids" -eq 0 ]

#!/usr/bin/env bash
# The checks CI runs after the tests: every scripts/ci/*.sh. First the builds they share, at all cores
# (scripts/ci-builds.sh), with the checks that need none of them beside; then the checks side by side
# in lanes, the longest first, since most of them play games in one or two processes and would leave
# cores idle one after another. Each prints what it checks and exits non-zero on a failure; its output
# is shown whole when it ends. All run, and any failure fails the whole. FM_CI_LANES sets the lanes
# (default: half the cores, two to four).
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
status=0
logs=build/ci-checks
rm -rf "$logs"
mkdir -p "$logs"
# The games two checks play alike are played once (see fm_game).
export FM_GAME_STORE=$PWD/$logs/games
# Each build folder is configured once (see fm_configure).
export FM_CONFIGURED=$PWD/$logs/configured
# Cache misses skip ccache's preprocessor run, as in .ci/run (which says why).
[ -n "${CCACHE_NODEPEND:-}" ] || export CCACHE_DEPEND="${CCACHE_DEPEND:-1}"

cores=$(nproc)
lanes=${FM_CI_LANES:-$(( cores / 2 < 2 ? 2 : (cores / 2 > 4 ? 4 : cores / 2) ))}
# The longest checks first, by their wall time on this machine: each check's processor seconds (measured
# cold on two cores) and how many cores it keeps busy ("all": a process per core, shared with the other
# lanes; "fixed": the wall seconds it took there, its own whatever the cores, as the fuzzing's and the
# played games'). A lane has cores/lanes of the machine, so on two cores the order is the processor
# time's, and on many the single-process checks come forward. Checks not in the table follow in the
# order of their names.
costs=(42-tsan-orders:142:all 80-play:130:fixed 50-fuzz:100:fixed 87-missions:130:all 82-duel:169:all
       86-water:86:all 60-determinism:44:1 88-text-walk:59:all 85-computer-games:66:1 40-tsan:12:1
       45-audio-tsan:17:2 84-crowds:16:1 62-save-continue:13:1 25-heap:5:1 84-script-seats:3:1)
first=($(printf '%s\n' "${costs[@]}" | awk -F: -v share="$cores" -v lanes="$lanes" '
  { width = $3 == "all" ? share / lanes : $3 + 0
    if (width > share / lanes) width = share / lanes
    if (width < 1) width = 1
    printf "%d %s\n", $3 == "fixed" ? $2 : $2 / width, $1 }' | sort -k1,1nr -k2,2 | awk '{ print $2 }'))
checks=()
for name in "${first[@]}"; do [ -e "scripts/ci/$name.sh" ] && checks+=("scripts/ci/$name.sh"); done
for check in scripts/ci/*.sh; do
  [ -e "$check" ] || continue
  [[ " ${first[*]} " == *" $(basename "$check" .sh) "* ]] || checks+=("$check")
done

# run <check>: the check with its output in $logs/<name>.log and its status in $logs/<name>.status.
run() {
  local name start code=0
  name=$(basename "$1" .sh)
  start=$(date +%s)
  fm_step "$name" bash "$1" >"$logs/$name.log" 2>&1 || code=$?
  echo "$code $(( $(date +%s) - start ))" >"$logs/$name.status"
}
# report <name>: its output, then whether it passed.
report() {
  local code seconds
  read -r code seconds <"$logs/$1.status"
  echo "[CI] $1"
  cat "$logs/$1.log"
  if [ "$code" -ne 0 ]; then echo "[CI] $1 FAILED"; status=1; fi
  echo "[CI] $1 took $seconds s"
}

# The checks that stand on none of the shared builds and play no fixed wall time run beside them, in
# the other lanes: the builds' last batches and links leave cores idle (on two cores the shared builds
# kept them busy 87 % of their time), and these checks' own builds fill them. The fuzzing waits: its
# budget is wall time, and beside the builds it would run fewer inputs.
beside=" 42-tsan-orders 40-tsan 45-audio-tsan 25-heap 16-sample-tables 12-sizes 10-layers 15-table-reads "
early=() later=()
for check in "${checks[@]}"; do
  if [[ "$beside" == *" $(basename "$check" .sh) "* ]]; then early+=("$check"); else later+=("$check"); fi
done

declare -A name_of
building=1
# finish_one: waits for a lane to end and reports it.
finish_one() {
  local done_pid=
  wait -n -p done_pid || true
  [ -n "$done_pid" ] || return 1
  [ "${name_of[$done_pid]}" = ci-builds ] && building=0
  report "${name_of[$done_pid]}"
  unset "name_of[$done_pid]"
}
# start <check>: in a lane of its own once one of $limit is free.
start() {
  while [ "$(jobs -rp | wc -l)" -ge "$limit" ]; do finish_one; done
  run "$1" &
  name_of[$!]=$(basename "$1" .sh)
}

# One lane beside the builds: on many cores two builds at all cores each are as many compilers as
# the memory should hold.
limit=2
echo "[CI] the shared builds, and ${#early[@]} checks beside them"
start scripts/ci-builds.sh
for check in "${early[@]}"; do start "$check"; done
while [ "$building" = 1 ]; do finish_one || break; done
echo "[CI] ${#later[@]} checks in $lanes lanes"
limit=$lanes
for check in "${later[@]}"; do start "$check"; done
while [ ${#name_of[@]} -gt 0 ]; do finish_one || break; done
exit $status

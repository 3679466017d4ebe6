# Sourced by the CI scripts. fm_step <name> <command...> runs the command and, when FM_STEP_LOG names a
# file, appends a line to it: the name, the wall and processor seconds (user and system time of the
# command and everything it waited for), and the exit status. The status is the command's own.

# Sets fm_ms to the milliseconds of processor time that this shell's finished children used so far.
# Called directly, never in $(...): a subshell would count its own children only.
fm_children_ms() {
  local file line part
  file=$(mktemp)
  times >"$file"
  { read -r line; read -r line; } <"$file"
  rm -f "$file"
  fm_ms=0
  for part in $line; do
    if [[ $part =~ ^([0-9]+)m([0-9]+)\.([0-9]{3})s$ ]]; then
      fm_ms=$(( fm_ms + 10#${BASH_REMATCH[1]} * 60000 + 10#${BASH_REMATCH[2]} * 1000 + 10#${BASH_REMATCH[3]} ))
    fi
  done
}

fm_step() {
  local name=$1 status=0 wall0 cpu0
  shift
  if [ -z "${FM_STEP_LOG:-}" ]; then "$@" || status=$?; return $status; fi
  wall0=$(date +%s%N)
  fm_children_ms
  cpu0=$fm_ms
  "$@" || status=$?
  local wall=$(( ($(date +%s%N) - wall0) / 1000000 ))
  fm_children_ms
  local cpu=$(( fm_ms - cpu0 ))
  printf '%s\t%d\t%d\t%d\n' "$name" "$wall" "$cpu" "$status" >>"$FM_STEP_LOG"
  return $status
}

# The table of a step log: one line per step with its wall and processor time, then the sums.
fm_step_table() {
  [ -s "$1" ] || return 0
  awk -F'\t' '
    BEGIN { printf "[CI] %-34s %9s %9s  %s\n", "step", "wall s", "cpu s", "result" }
    { printf "[CI] %-34s %9.1f %9.1f  %s\n", $1, $2 / 1000, $3 / 1000, $4 == 0 ? "ok" : "FAILED (" $4 ")"
      wall += $2; cpu += $3 }
    END { printf "[CI] %-34s %9.1f %9.1f\n", "the whole run", wall / 1000, cpu / 1000 }' "$1"
}

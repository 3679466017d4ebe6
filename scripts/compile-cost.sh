#!/usr/bin/env bash
# A compiler launcher that appends one line per compile to $FM_COMPILE_LOG: user and system seconds,
# wall seconds and the object file. Configure with -DFM_CCACHE=<this script> (it runs ccache itself when
# there is one) and build with CCACHE_DISABLE=1 for the cold figures; sort the log to find the
# translation units that cost a build most.
set -uo pipefail
log=${FM_COMPILE_LOG:-${TMPDIR:-/tmp}/fm-compile-cost.log}
obj=?
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  if [ "${args[i]}" = -o ] && [ $((i + 1)) -lt ${#args[@]} ]; then obj=${args[i + 1]}; fi
done
ccache=()
command -v ccache >/dev/null 2>&1 && ccache=(ccache)
exec /usr/bin/time -a -o "$log" -f "%U %S %e $obj" "${ccache[@]}" "$@"

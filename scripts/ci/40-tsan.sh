#!/usr/bin/env bash
# Under ThreadSanitizer: route searches of two worlds on two threads, the first call of the computer
# players' thing table from two threads, and the process's pool: small builds of just those tests and
# the sources they stand on (the whole test build runs under AddressSanitizer instead). At -O0, as the
# other ThreadSanitizer builds: a fifth less processor time (37 s to 29) and every access instrumented.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/tsan
mkdir -p "$out"
cxx=(g++)
command -v ccache >/dev/null 2>&1 && cxx=(ccache g++)
sources=(tests/sim/map/ThreadsTest.cpp sim/map/Grid.cpp sim/map/Regions.cpp sim/map/RouteSearch.cpp
         sim/map/Clearance.cpp sim/map/Passage.cpp core/Fixed32.cpp core/FixedMath.cpp core/Costs.cpp)
# compile <object array name> <source>...: every source at once (a failed one fails the script).
compile() {
  local -n into=$1
  local s o pids=() pid
  shift
  for s in "$@"; do
    o="$out/$(echo "$s" | tr / _).o"
    "${cxx[@]}" -std=c++20 -O0 -g1 -Wall -Wextra -fsanitize=thread -I. -c "$s" -o "$o" &
    pids+=($!)
    into+=("$o")
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
}
objects=()
compile objects "${sources[@]}"
g++ -fsanitize=thread "${objects[@]}" -lgtest -lgtest_main -pthread -o "$out/threads_test"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$out/threads_test"

# The computer players' thing array, first asked for by two threads at once: a program of that test
# alone, so that its call is the first.
things=()
compile things tests/ai/script/TableThreadsTest.cpp ai/script/Things.cpp
g++ -fsanitize=thread "${things[@]}" -lgtest -lgtest_main -pthread -o "$out/ai_table_threads_test"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$out/ai_table_threads_test"

# The pool: runs after a rouse, a rouse with no run, nested runs, runs the caller goes on beside.
pool=()
compile pool tests/core/ThreadsTest.cpp core/Threads.cpp core/Memory.cpp
g++ -fsanitize=thread "${pool[@]}" -lgtest -lgtest_main -pthread -o "$out/pool_test"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$out/pool_test"

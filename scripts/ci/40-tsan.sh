#!/usr/bin/env bash
# Under ThreadSanitizer: route searches of two worlds on two threads, the first call of the computer
# players' thing table from two threads, and the process's pool. Small programs of just those tests,
# linked with the libraries of the race detector's build that 42-tsan-orders.sh makes (fm_tsan in
# scripts/steps.sh: clang at -O0, every access instrumented), so CI compiles the simulation under it
# once; the whole test build runs under AddressSanitizer instead.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/steps.sh
fm_tsan fm_sim fm_core
build=build/tsan-orders
out=build/tsan
mkdir -p "$out"
cxx=(clang++)
command -v ccache >/dev/null 2>&1 && cxx=(ccache clang++)
libraries=("$build/sim/libfm_sim.a" "$build/scenario/libfm_scenario.a" "$build/core/libfm_core.a" -lz)
linker=()
command -v ld.lld >/dev/null 2>&1 && linker=(-fuse-ld=lld)
# program <name> <test file>: the test file alone with the libraries, then run.
program() {
  local name=$1 source=$2
  "${cxx[@]}" -std=c++20 "${fm_tsan_flags[@]}" -Wall -Wextra -ffp-contract=off -fno-fast-math -I. \
    -c "$source" -o "$out/$name.o"
  clang++ -fsanitize=thread "${linker[@]}" "$out/$name.o" "${libraries[@]}" -lgtest -lgtest_main -pthread \
    -o "$out/$name"
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$out/$name"
}
program threads_test tests/sim/map/ThreadsTest.cpp
# The computer players' thing array, first asked for by two threads at once: a program of that test
# alone, so that its call is the first.
program ai_table_threads_test tests/ai/script/TableThreadsTest.cpp
# The pool: runs after a rouse, a rouse with no run, nested runs, runs the caller goes on beside.
program pool_test tests/core/ThreadsTest.cpp

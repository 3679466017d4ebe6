#!/usr/bin/env bash
# Route searches of two worlds on two threads under ThreadSanitizer: a small build of just that test
# and the terrain sources it stands on (the whole test build runs under AddressSanitizer instead).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/tsan
mkdir -p "$out"
cxx=(g++)
command -v ccache >/dev/null 2>&1 && cxx=(ccache g++)
sources=(tests/sim/terrain/ThreadsTest.cpp sim/map/Grid.cpp sim/map/Regions.cpp sim/map/RouteSearch.cpp
         sim/map/Clearance.cpp core/Fixed32.cpp core/FixedMath.cpp core/Costs.cpp)
objects=()
for s in "${sources[@]}"; do
  o="$out/$(echo "$s" | tr / _).o"
  "${cxx[@]}" -std=c++20 -O1 -g1 -Wall -Wextra -fsanitize=thread -I. -c "$s" -o "$o"
  objects+=("$o")
done
g++ -fsanitize=thread "${objects[@]}" -lgtest -lgtest_main -pthread -o "$out/threads_test"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$out/threads_test"

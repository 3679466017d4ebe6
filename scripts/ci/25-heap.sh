#!/usr/bin/env bash
# The heap held ready (Core::Memory) with the allocator the game runs on: the test build's sanitizers
# bring allocators of their own, so the test runs here, in a small build of it and the pool alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/heap
mkdir -p "$out"
cxx=(g++)
command -v ccache >/dev/null 2>&1 && cxx=(ccache g++)
"${cxx[@]}" -std=c++20 -O2 -Wall -Wextra -Werror -I. tests/core/MemoryTest.cpp core/Memory.cpp core/Threads.cpp \
    -lgtest -lgtest_main -pthread -o "$out/memory_test"
"$out/memory_test"

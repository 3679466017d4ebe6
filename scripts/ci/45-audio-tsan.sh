#!/usr/bin/env bash
# The audio device shared by the main thread and SDL's audio thread, under ThreadSanitizer: a small build
# of just that test and the platform sources it stands on (the whole test build runs under
# AddressSanitizer instead). At -O0 (25 processor seconds to 19), every access instrumented.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/tsan-audio
mkdir -p "$out"
cxx=(g++)
command -v ccache >/dev/null 2>&1 && cxx=(ccache g++)
flags=(-std=c++20 -O0 -g1 -Wall -Wextra -fsanitize=thread -I. $(pkg-config --cflags sdl2 libmpg123))
sources=(tests/platform/AudioThreadsTest.cpp platform/Audio.cpp platform/Mp3.cpp platform/Drs.cpp
         platform/GraphicCache.cpp platform/Slp.cpp platform/Palette.cpp core/Files.cpp core/Memory.cpp)
objects=()
pids=()
# Every source at once; a failed one fails the script.
for s in "${sources[@]}"; do
  o="$out/$(echo "$s" | tr / _).o"
  "${cxx[@]}" "${flags[@]}" -c "$s" -o "$o" &
  pids+=($!)
  objects+=("$o")
done
for pid in "${pids[@]}"; do wait "$pid"; done
g++ -fsanitize=thread "${objects[@]}" $(pkg-config --libs sdl2 libmpg123) -lstb -lgtest -lgtest_main -pthread \
    -o "$out/audio_threads_test"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$out/audio_threads_test"

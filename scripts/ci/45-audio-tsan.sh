#!/usr/bin/env bash
# The audio device shared by the main thread and SDL's audio thread, under ThreadSanitizer: a small build
# of just that test and the platform sources it stands on (the whole test build runs under
# AddressSanitizer instead). At -O0 (25 processor seconds to 19), every access instrumented. The sources
# compile as three files (the platform's pasted into one, the core's into another, the test), which
# parse SDL's and the standard headers once each instead of nine times: the compile 24 processor
# seconds to 13, the whole check 30 to 21 (cold, two cores).
# The platform's files are pasted together in every library build already.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/tsan-audio
mkdir -p "$out"
cxx=(g++)
command -v ccache >/dev/null 2>&1 && cxx=(ccache g++)
flags=(-std=c++20 -O0 -g1 -Wall -Wextra -fsanitize=thread -I. $(pkg-config --cflags sdl2 libmpg123))
platform=(platform/Audio.cpp platform/Drs.cpp platform/GraphicCache.cpp platform/Mp3.cpp platform/Palette.cpp
          platform/Slp.cpp)
core=(core/Files.cpp core/Memory.cpp)
# paste <file> <sources...>: a file including the sources, rewritten only when its lines change (so
# ccache and the file's time stay as they were between runs).
paste() {
  local file=$1 text
  shift
  text=$(printf '#include "%s"\n' "$@")
  [ -f "$file" ] && [ "$(cat "$file")" = "$text" ] || printf '%s\n' "$text" >"$file"
}
paste "$out/platform_pasted.cpp" "${platform[@]}"
paste "$out/core_pasted.cpp" "${core[@]}"
sources=(tests/platform/AudioThreadsTest.cpp "$out/platform_pasted.cpp" "$out/core_pasted.cpp")
objects=()
pids=()
# Every file at once; a failed one fails the script.
for s in "${sources[@]}"; do
  o="$out/$(basename "$s" .cpp).o"
  "${cxx[@]}" "${flags[@]}" -c "$s" -o "$o" &
  pids+=($!)
  objects+=("$o")
done
for pid in "${pids[@]}"; do wait "$pid"; done
g++ -fsanitize=thread "${objects[@]}" $(pkg-config --libs sdl2 libmpg123) -lstb -lgtest -lgtest_main -pthread \
    -o "$out/audio_threads_test"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$out/audio_threads_test"

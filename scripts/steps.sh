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
    END { printf "[CI] %-34s %9.1f %9.1f\n", "all steps (checks overlap)", wall / 1000, cpu / 1000 }' "$1"
}

# fm_cmake <build folder> <cmake arguments...>: cmake (a configure or a build) on a folder that checks
# running side by side share (scripts/ci-checks.sh runs them in lanes): one cmake at a time per folder,
# so two checks never run ninja in one folder at once or replace a program the other is running.
fm_cmake() {
  local dir=$1
  shift
  mkdir -p "$dir"
  flock "$dir/.fm-cmake.lock" cmake "$@"
}

# fm_configure <build folder> <cmake configure arguments...>: fm_cmake's configure, run once per folder
# and arguments within one scripts/ci-checks.sh run (FM_CONFIGURED names its list): nothing changes
# between its checks, and ninja reruns cmake itself when a CMake file changes. A configure of an
# existing folder took about 9 processor seconds (the batch script reads every source), and ten checks
# each configured a folder CI had configured already. A check run alone configures as before.
fm_configure() {
  local dir=$1 key
  shift
  key="$dir ${FM_CONFIGURE_KEY:-$*}"
  if [ -n "${FM_CONFIGURED:-}" ] && [ -f "$dir/build.ninja" ] && grep -qxF -- "$key" "$FM_CONFIGURED" 2>/dev/null; then
    return 0
  fi
  fm_cmake "$dir" -S . -B "$dir" "$@" || return
  [ -z "${FM_CONFIGURED:-}" ] || echo "$key" >>"$FM_CONFIGURED"
}

# fm_release <targets...>: the release build, configured exactly as ./play.sh configures it (so CI's build
# serves play too), then the targets built; quiet unless something fails. With FM_RELEASE_BATCH set
# (scripts/ci-builds.sh sets 32), a folder configured here for the first time pastes that many library
# files a batch instead of 8: CI's fresh clone compiled its release build in 994 processor seconds
# instead of 1 164 (cold, load 25); with FM_SIM_BATCH too (.ci/run's 0) the simulation takes that size,
# its files pasted whole in 100 processor seconds instead of 106. The folder keeps its batch sizes for
# ./play.sh after; a folder made by ./play.sh, or configured before, keeps its own.
fm_release() {
  local batch=()
  if [ -n "${FM_RELEASE_BATCH:-}" ] && [ ! -f build/release/CMakeCache.txt ]; then
    batch=(-DFM_UNITY_BATCH="$FM_RELEASE_BATCH")
    [ -z "${FM_SIM_BATCH:-}" ] || batch+=(-DFM_UNITY_BATCHES=fm_sim="$FM_SIM_BATCH")
  fi
  # The batch size is only given to a new folder, so it is no argument that tells configures apart.
  local args=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DFM_TESTS=OFF
              -DFM_UNITY_LIBS=ON)
  FM_CONFIGURE_KEY="${args[*]}" fm_configure build/release "${args[@]}" "${batch[@]}" >/dev/null &&
    fm_cmake build/release --build build/release -j "$(nproc)" --target "$@" >/dev/null
}

# fm_clang <targets...>: clang -O2 with warnings as errors (build/clang), the second compiler's optimised
# build of the determinism and save checks. It pastes each library into as few files as the batch
# script allows (0), as the g++ -O0 build does: nobody edits in it, and cold on two cores it took 305
# processor seconds instead of 316 with 32 (side by side at load 60; with 8 instead of 32 the g++ -O0
# build had taken an eighth more).
fm_clang() {
  fm_configure build/clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DFM_WERROR=ON -DFM_TESTS=ON -DFM_TESTS_IN_ALL=OFF -DFM_BENCH=OFF \
    -DFM_UNITY_LIBS=ON -DFM_UNITY_BATCH=0 >/dev/null &&
    fm_cmake build/clang --build build/clang -j "$(nproc)" --target "$@" >/dev/null
}

# fm_gcc_O0 <targets...>: g++ at -O0 (build/det-gcc-O0), the unoptimised build of the determinism trace
# and the map digests. Each library is pasted into as few files as the batch script allows (0; the
# simulation's 107, 13, 4, 3 and 2): at -O0 a batch costs little more than the headers it parses, and
# the build took 212 processor seconds cold on two cores instead of 234 with 32 (700 s of wall time
# instead of 745; side by side at load 60), its traces and maps the same bytes.
fm_gcc_O0() {
  fm_configure build/det-gcc-O0 -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0" \
    -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DFM_TESTS=ON -DFM_TESTS_IN_ALL=OFF -DFM_BENCH=OFF \
    -DFM_UNITY_LIBS=ON -DFM_UNITY_BATCH=0 >/dev/null &&
    fm_cmake build/det-gcc-O0 --build build/det-gcc-O0 -j "$(nproc)" --target "$@" >/dev/null
}

# fm_tsan <targets...>: clang under ThreadSanitizer at -O0 (build/tsan-orders), where no load or store
# is optimised away from the race detector; each library pasted into as few files as the batch script
# allows (FM_UNITY_BATCH=0: the simulation's 107, 13, 4, 3 and 2), which at -O0 parse and instantiate
# the world's headers fewest times (cold, two cores, side by side at load 60: 137 processor seconds
# instead of 152 with batches of 32). 42-tsan-orders.sh
# builds its stepping tests here and 40-tsan.sh links its own tests with the same libraries, so CI
# compiles the simulation under the race detector once. The flags go in through the Debug type: the top
# CMakeLists.txt sets the Release type's flags itself, over any given here, which once left every file
# of this build uninstrumented at -O2.
fm_tsan_flags=(-O0 -g1 -fsanitize=thread)
fm_tsan() {
  fm_configure build/tsan-orders -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DFM_BENCH=OFF -DFM_UNITY_LIBS=ON -DFM_UNITY_BATCH=0 \
    -DCMAKE_CXX_FLAGS_DEBUG="${fm_tsan_flags[*]}" -DCMAKE_C_FLAGS_DEBUG="${fm_tsan_flags[*]}" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null &&
    fm_cmake build/tsan-orders --build build/tsan-orders -j "$(nproc)" --target "$@"
}

# fm_game <build folder> <output file> <arguments...>: the build's digest-trace played with the
# arguments (after the sample data folder) into the output file; its exit status. Within one
# scripts/ci-checks.sh run (FM_GAME_STORE set, a folder of that run's), a game that another check had
# the same build play already is not played again: its output is copied, or waited for while it is
# being played. Nothing changes between the checks of one run, so the same program with the same
# arguments prints the same lines; a check run alone plays its own games.
fm_game() {
  local dir=$1 out=$2
  shift 2
  local program=$dir/tools/digest-trace/digest-trace data=assets/extracted_data
  if [ -z "${FM_GAME_STORE:-}" ]; then "$program" "$data" "$@" >"$out"; return; fi
  local key
  key=$(basename "$dir").$(printf '%s_' "$@" | tr -c 'A-Za-z0-9_\n-' _)
  mkdir -p "$FM_GAME_STORE"
  (
    flock 9
    if [ ! -f "$FM_GAME_STORE/$key.status" ]; then
      local code=0
      "$program" "$data" "$@" >"$FM_GAME_STORE/$key.out" || code=$?
      echo "$code" >"$FM_GAME_STORE/$key.status"
    fi
  ) 9>"$FM_GAME_STORE/$key.lock"
  cp "$FM_GAME_STORE/$key.out" "$out"
  return "$(cat "$FM_GAME_STORE/$key.status")"
}

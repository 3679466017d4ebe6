# fm_glob(<variable> <folder> <pattern>... [RECURSE]): the files of the folder (with RECURSE, of its
# subfolders too) that match the patterns. No CONFIGURE_DEPENDS: such globs run again on every build,
# seconds of each start of the game. The folders become configure dependencies instead, and a folder's
# time changes when a file in it is added, removed or renamed, so only then is the build configured anew.
function(fm_glob var folder)
  cmake_parse_arguments(G "RECURSE" "" "" ${ARGN})
  set(patterns)
  foreach(pattern ${G_UNPARSED_ARGUMENTS})
    list(APPEND patterns ${folder}/${pattern})
  endforeach()
  set(found)
  set(folders)
  if(G_RECURSE)
    file(GLOB_RECURSE found ${patterns})
    file(GLOB_RECURSE entries LIST_DIRECTORIES true ${folder}/*)
    foreach(entry ${entries})
      if(IS_DIRECTORY ${entry} AND NOT IS_SYMLINK ${entry})
        list(APPEND folders ${entry})
      endif()
    endforeach()
  else()
    file(GLOB found ${patterns})
  endif()
  # A folder that does not exist yet appears as a change of the folder above it.
  while(NOT IS_DIRECTORY ${folder} AND NOT folder STREQUAL PROJECT_SOURCE_DIR)
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
  list(APPEND folders ${folder})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${folders})
  list(SORT found)
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# ccache caches what uses a precompiled header only where it may ignore its time stamps.
function(fm_pch_launcher target)
  if(FM_CCACHE)
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
                 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${FM_CCACHE})
  endif()
endfunction()

# The world's headers that most files of the simulation and of the libraries drawing it parse: without a
# precompiled header, a third of their compile time.
set(FM_WORLD_PCH <algorithm> <array> <memory> <string> <vector> core/ArtTables.h core/RuleTables.h sim/Registry.h
    sim/Data.h sim/Components.h sim/Players.h sim/movement/Navigation.h sim/buildings/Buildings.h
    sim/combat/Combat.h)
# The screens, dialogs and editor draw the world and its text: with these precompiled, half of each of
# their files' time.
set(FM_SCREEN_PCH ${FM_WORLD_PCH} sim/world/Simulation.h ui/TextRenderer.h platform/Audio.h platform/GraphicCache.h
    core/Strings.h screens/kit/ScreenText.h)

# fm_area(<target> DIRS <folder>... [DEPS <target>...] [PCH <header>...] [GNU_PCH])
# One static library made of every .cpp in the listed folders (not their subfolders); an area without
# sources yet is an interface library, so the build never needs empty folders filled. Each folder
# belongs to one library only. With FM_PCH, the PCH headers (standard ones in <>, the project's by their
# path from the top) are compiled once into a precompiled header every file of the library starts with.
function(fm_area target)
  cmake_parse_arguments(A "GNU_PCH" "" "DIRS;DEPS;PCH" ${ARGN})
  set(sources)
  foreach(dir ${A_DIRS})
    # A folder belongs to one library: a second claim would compile its sources twice.
    get_property(owner GLOBAL PROPERTY FM_FOLDER_OWNER_${dir})
    if(owner)
      message(FATAL_ERROR "${dir}/ is built into ${owner} already; ${target} may not claim it too")
    endif()
    set_property(GLOBAL PROPERTY FM_FOLDER_OWNER_${dir} ${target})
    fm_glob(found ${PROJECT_SOURCE_DIR}/${dir} *.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_DEPS})
    # g++'s precompiled header of the world is five times clang's, and reading it in every file costs
    # about what it saves; clang's saves a third of the files' time. GNU_PCH gives it to g++ too, where
    # many of a library's files compile apart (unity batches and files kept out of them).
    if(FM_PCH AND A_PCH AND (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR A_GNU_PCH))
      list(TRANSFORM A_PCH REPLACE "^([^<].*)$" "${PROJECT_SOURCE_DIR}/\\1")
      target_precompile_headers(${target} PRIVATE ${A_PCH})
      fm_pch_launcher(${target})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

# The settings every test executable is built with (and the precompiled headers they share).
function(fm_test_settings target libs)
  target_link_libraries(${target} PRIVATE ${libs} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE FM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set_property(GLOBAL APPEND PROPERTY FM_TEST_PROGRAMS ${target})
    # A narrowed run starts a process per test: a position-dependent program skips the dynamic
    # loader's million relocations of the sanitizers' tables, a third of each start.
    target_link_options(${target} PRIVATE -no-pie)
  endif()
  if(FM_PCH)
    fm_pch_launcher(${target})
  endif()
endfunction()

# With FM_PCH, GoogleTest, the standard headers most tests use and an area's heaviest headers are
# compiled once into a precompiled header that every test file starts with: parsing them cost each
# test file more time than its own tests.
set(FM_TEST_PCH <gtest/gtest.h> <algorithm> <array> <chrono> <cmath> <cstdint> <cstdlib> <cstring> <deque>
    <filesystem> <fstream> <functional> <limits> <map> <memory> <optional> <random> <set> <span> <sstream> <string>
    <utility> <vector>)
# A test area's own HEADERS: standard and other system headers in <>, the project's by their path from the top.
# Only system headers and library headers that their library's own files compile outside a precompiled
# header belong there: what a precompiled header holds is parsed as a system header, so its warnings stay
# silent.
function(fm_test_headers var)
  set(headers ${ARGN})
  list(TRANSFORM headers REPLACE "^([^<].*)$" "${PROJECT_SOURCE_DIR}/\\1")
  set(${var} ${headers} PARENT_SCOPE)
endfunction()

# fm_test_pch(<name> LIBS <target>... HEADERS <header>...): a precompiled header that several test
# executables share (fm_test's PCH_FROM <name>). It belongs to an object library of one empty file, so
# that building one of the executables needs none of the others.
function(fm_test_pch name)
  cmake_parse_arguments(P "" "" "LIBS;HEADERS" ${ARGN})
  if(NOT FM_PCH)
    return()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/test_pch_${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header's own file: empty.\n")
  add_library(test_pch_${name} OBJECT ${source})
  fm_test_settings(test_pch_${name} "${P_LIBS}")
  fm_test_headers(headers ${P_HEADERS})
  target_precompile_headers(test_pch_${name} PRIVATE ${FM_TEST_PCH} ${headers})
endfunction()

# fm_test(<area> LIBS <target>... [HEADERS <header>...] [PCH_FROM <name>]): one GoogleTest executable
# for tests/<area>/*.cpp (not subfolders), labelled <area>; nothing while the folder has no tests. Its
# precompiled header is the shared one of fm_test_pch(<name>) where that was made, or else holds the
# HEADERS.
function(fm_test area)
  cmake_parse_arguments(T "" "PCH_FROM" "LIBS;HEADERS" ${ARGN})
  string(REPLACE "/" "_" name ${area})
  fm_glob(sources ${PROJECT_SOURCE_DIR}/tests/${area} *.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  fm_test_settings(test_${name} "${T_LIBS}")
  if(FM_PCH)
    if(T_PCH_FROM AND TARGET test_pch_${T_PCH_FROM})
      target_precompile_headers(test_${name} REUSE_FROM test_pch_${T_PCH_FROM})
    else()
      fm_test_headers(headers ${T_HEADERS})
      target_precompile_headers(test_${name} PRIVATE ${FM_TEST_PCH} ${headers})
    endif()
  endif()
  gtest_discover_tests(test_${name} PROPERTIES LABELS ${area} DISCOVERY_TIMEOUT 60)
endfunction()

# fm_hot_first(<program>...): each program links the libraries of FM_HOT_LIBRARIES it uses whole, ahead
# of its own files. Of the copies of an inline function (a registry look-up, a vector's operator[]) the
# linker keeps the first file's, and that was an unoptimised test file's or library's: the optimised
# libraries then called -O0 code for every component they read (a saved game played on took three times
# as long). Any copy is the same function, so this changes what runs, not what it does.
function(fm_hot_first)
  foreach(program ${ARGN})
    if(NOT TARGET ${program})
      continue()
    endif()
    set(seen)
    set(queue ${program})
    while(queue)
      list(POP_FRONT queue item)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(NOT TARGET ${item} OR item IN_LIST seen OR NOT (item STREQUAL program OR item MATCHES "^fm_"))
        continue()
      endif()
      list(APPEND seen ${item})
      get_target_property(type ${item} TYPE)
      set(next)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(next ${item} LINK_LIBRARIES)
      endif()
      get_target_property(more ${item} INTERFACE_LINK_LIBRARIES)
      foreach(list next more)
        if(${list})
          list(APPEND queue ${${list}})
        endif()
      endforeach()
    endwhile()
    set(whole)
    foreach(library ${FM_HOT_LIBRARIES})
      get_target_property(type ${library} TYPE)
      if(library IN_LIST seen AND type STREQUAL "STATIC_LIBRARY")
        string(APPEND whole ",$<TARGET_FILE:${library}>")
      endif()
    endforeach()
    if(whole)
      target_link_options(${program} PRIVATE "LINKER:--whole-archive${whole},--no-whole-archive")
    endif()
  endforeach()
endfunction()

# fm_fuzz_coverage(<fuzz target>...): FM_FUZZ_COVERAGE on the targets and on every library of the
# project they link, directly or through another; a library no fuzz target links has no use for it.
function(fm_fuzz_coverage)
  set(seen)
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(type ${item} TYPE)
    set(next)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      target_compile_options(${item} PRIVATE ${FM_FUZZ_COVERAGE})
      get_target_property(next ${item} LINK_LIBRARIES)
    endif()
    get_target_property(more ${item} INTERFACE_LINK_LIBRARIES)
    foreach(list next more)
      if(${list})
        list(APPEND queue ${${list}})
      endif()
    endforeach()
  endwhile()
  list(SORT seen)
  list(FILTER seen INCLUDE REGEX "^(fm_|tamber)")
  message(STATUS "[Build] fuzzers' coverage in ${seen}")
endfunction()

# fm_unity_usable(<variable>): whether scripts/unity-safe.py can run (Python 3 and Universal Ctags).
function(fm_unity_usable var)
  find_program(FM_CTAGS NAMES ctags-universal universal-ctags ctags)
  set(usable OFF)
  if(FM_PYTHON AND FM_CTAGS)
    execute_process(COMMAND ${FM_CTAGS} --version OUTPUT_VARIABLE version ERROR_QUIET)
    if(version MATCHES "Universal Ctags")
      set(usable ON)
    endif()
  endif()
  set(${var} ${usable} PARENT_SCOPE)
endfunction()

# fm_unity_apart(<file> <list> <plain|strict> <batch> <count> [<target>=<batch>...]): scripts/unity-safe.py
# on the list's "<target> <source>" lines (written to <file> in the build folder); it puts each source in a
# batch of at most <batch> files (0: any number; a target named after <count> takes its own) of which no
# two clash, or leaves it out of its target's unity build when it clashes with a header. The targets then paste by these batches (UNITY_BUILD_MODE GROUP):
# two files that clash only with each other go to different batches instead of one of them compiling
# alone (two thirds of the alone files' code was inline functions every other file compiled too).
# <count> is how many are left out, or -1 when the script failed.
function(fm_unity_apart file list mode batch count)
  file(WRITE ${CMAKE_BINARY_DIR}/${file} "${list}")
  set(strict)
  if(mode STREQUAL "strict")
    set(strict strict)
  endif()
  set(own)
  foreach(entry ${ARGN})
    list(APPEND own batch:${entry})
  endforeach()
  execute_process(COMMAND ${FM_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/unity-safe.py ${FM_CTAGS}
                          ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/${file} ${strict} batch=${batch} ${own}
                  OUTPUT_VARIABLE answer RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(${count} -1 PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\n" ";" answer "${answer}")
  set(n 0)
  foreach(line ${answer})
    if(line MATCHES "^([^ ]+) (.+) (b[0-9]+)$")
      set_source_files_properties(${CMAKE_MATCH_2} TARGET_DIRECTORY ${CMAKE_MATCH_1}
                                  PROPERTIES UNITY_GROUP ${CMAKE_MATCH_3})
    elseif(line MATCHES "^([^ ]+) (.+)$")
      set_source_files_properties(${CMAKE_MATCH_2} TARGET_DIRECTORY ${CMAKE_MATCH_1}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      math(EXPR n "${n} + 1")
    endif()
  endforeach()
  set(${count} ${n} PARENT_SCOPE)
endfunction()

# fm_libraries_unity(<target>...): with FM_UNITY_LIBS, the libraries' files compiled in batches of
# FM_UNITY_BATCH (eight; CI's own builds take 32), which parse the world's headers and instantiate its
# templates once a batch instead of once a file (a third of a g++ build's time at -O0, 40 % at -O2).
# scripts/unity-safe.py in its strict form decides: no two files of a batch may declare one name in the
# same or nested namespaces, and a file that declares for itself a name a header declares there stays
# alone (a scoped enum's values count as no such name). On in every build ./play.sh, ./test.sh and CI make
# (the sanitizer build's time was most of a two-core run); a change to a pasted file recompiles its batch.
function(fm_libraries_unity)
  if(NOT FM_UNITY_LIBS)
    return()
  endif()
  fm_unity_usable(usable)
  if(NOT usable)
    message(STATUS "[Build] library files compiled one by one: no Python 3 or no Universal Ctags")
    return()
  endif()
  set(targets)
  foreach(target ${ARGN})
    if(TARGET ${target})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        list(APPEND targets ${target})
      endif()
    endif()
  endforeach()
  set(list "")
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
      string(APPEND list "${target} ${source}\n")
    endforeach()
  endforeach()
  fm_unity_apart(unity-library-candidates.txt "${list}" strict ${FM_UNITY_BATCH} count ${FM_UNITY_BATCHES})
  if(count LESS 0)
    message(STATUS "[Build] library files compiled one by one: scripts/unity-safe.py failed")
    return()
  endif()
  foreach(target ${targets})
    set_property(TARGET ${target} PROPERTY UNITY_BUILD ON)
    set_property(TARGET ${target} PROPERTY UNITY_BUILD_MODE GROUP)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # A struct of one pasted file holding a type of another's anonymous namespace is no fault here.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
  message(STATUS "[Build] library files in batches, ${count} kept apart")
endfunction()

# fm_tests_unity(): once every test program has all its files, compiles each in batches of eight
# files, which parse GoogleTest and the precompiled header once instead of eight times and compile the
# inline functions they share once. Only the program's own test files take part; scripts/unity-safe.py
# puts no two files in one batch of which one declares a name that the other declares or opens. Without
# Python or Universal Ctags every file is compiled alone.
function(fm_tests_unity)
  if(NOT FM_UNITY)
    return()
  endif()
  fm_unity_usable(usable)
  if(NOT usable)
    message(STATUS "[Build] test files compiled one by one: no Python 3 or no Universal Ctags")
    return()
  endif()
  get_property(programs GLOBAL PROPERTY FM_TEST_PROGRAMS)
  set(list "")
  foreach(program ${programs})
    # Where a file's properties are set decides which programs see them: only the tests' own folder.
    get_target_property(dir ${program} SOURCE_DIR)
    if(NOT dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      continue()
    endif()
    get_target_property(sources ${program} SOURCES)
    foreach(source ${sources})
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR}/tests)
      get_source_file_property(defines ${path} COMPILE_DEFINITIONS)
      if(path MATCHES "^${PROJECT_SOURCE_DIR}/tests/.*\\.cpp$" AND NOT defines)
        string(APPEND list "${program} ${path}\n")
      else()
        set_source_files_properties(${path} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
    set_property(TARGET ${program} PROPERTY UNITY_BUILD ON)
    set_property(TARGET ${program} PROPERTY UNITY_BUILD_MODE GROUP)
  endforeach()
  fm_unity_apart(unity-candidates.txt "${list}" plain ${FM_UNITY_TEST_BATCH} count)
  if(count LESS 0)
    message(STATUS "[Build] test files compiled one by one: scripts/unity-safe.py failed")
    foreach(program ${programs})
      set_property(TARGET ${program} PROPERTY UNITY_BUILD OFF)
    endforeach()
    return()
  endif()
  message(STATUS "[Build] test files in batches, ${count} kept apart")
endfunction()

# fm_tests_whole(): every test program once more as one test, whole.<program>, labelled "whole", beside
# its tests one by one. ./test.sh runs the whole ones (and any other test labelled "whole"), shuffled and
# with the leak check: a sanitizer process's start and leak check cost more than most tests take.
# fm_tests_whole([SHARDS <program>:<count>...]): a program named under SHARDS runs as <count> tests instead,
# whole.<program>.<i>, each one share of its tests (Google Test's sharding): one program of many played
# games was a run's last quarter hour alone on one core while the others idled.
function(fm_tests_whole)
  cmake_parse_arguments(W "" "" "SHARDS" ${ARGN})
  get_property(programs GLOBAL PROPERTY FM_TEST_PROGRAMS)
  foreach(program ${programs})
    set(shards 1)
    foreach(entry ${W_SHARDS})
      string(REPLACE ":" ";" entry ${entry})
      list(GET entry 0 name)
      if(name STREQUAL program)
        list(GET entry 1 shards)
      endif()
    endforeach()
    if(shards EQUAL 1)
      add_test(NAME whole.${program} COMMAND ${program} --gtest_brief=1)
      set_tests_properties(whole.${program} PROPERTIES LABELS whole)
      continue()
    endif()
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      add_test(NAME whole.${program}.${index} COMMAND ${program} --gtest_brief=1)
      set_tests_properties(whole.${program}.${index} PROPERTIES LABELS whole
                           ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    endforeach()
  endforeach()
endfunction()

# fm_bench(<area> LIBS <target>...): one Google Benchmark executable for bench/<area>/*.cpp.
function(fm_bench area)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  string(REPLACE "/" "_" name ${area})
  fm_glob(sources ${PROJECT_SOURCE_DIR}/bench/${area} *.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(bench_${name} ${sources})
  target_link_libraries(bench_${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(bench_${name} PRIVATE FM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

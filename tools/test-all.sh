#!/usr/bin/env bash
# Builds the test programs once, with AddressSanitizer+UndefinedBehaviorSanitizer (clang), and runs
# every test there; builds the plain tree (stage, programs, benchmarks) with only the test programs
# whose code reads differently without the sanitizers, and runs those; builds the mixer's tests
# with ThreadSanitizer and runs them; then runs the fuzz targets, which the sanitizer build makes
# beside the tests. Meant to end within 75 minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Many tests wait on a display, a peer or a timer: one more at a time than there are cores keeps
# the cores busy. A test that hangs fails after 20 minutes instead of eating the whole run.
test_jobs=$((jobs + 1))
ctest_args=(--output-on-failure --timeout 1200)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
phase() { echo "== $(date -u +%H:%M:%S) $*"; }
# Debug information is a third of the compile time: the plain build goes without, the sanitizer
# builds keep the line tables their reports name.
plain_flags="-O2 -DNDEBUG"
line_tables=-g1
# lld links the few hundred test programs several times faster than the default linker.
linker=()
for kind in EXE SHARED MODULE; do linker+=("-DCMAKE_${kind}_LINKER_FLAGS=-fuse-ld=lld"); done
# The sanitizer builds stage their files with the plain build's tools: under the sanitizers the
# drawing and listing tools take minutes (their own tests still run them there).
export CORVEX_TOOLS_DIR="$PWD/build/tools"

phase plain build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEX_BENCH=ON \
  -DCORVEX_TESTS_ALL=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$plain_flags" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$plain_flags" "${linker[@]}"
cmake --build build
phase plain tests
(cd build && ctest "${ctest_args[@]}" -j"$test_jobs" -L plain)

# clang compiles the sanitized test programs in well under half g++'s time. The library and the
# plug-ins, where the tests spend their time, are optimised a little (-O1 runs them several times
# faster under the sanitizers); the test programs, most of the compile, stay at -O0. The same build
# makes the fuzz targets: the library and the plug-ins carry libFuzzer's coverage probes (the
# tests run up to a fifth slower in them; a build of their own cost more), the test programs none.
phase sanitizer build
sanitizer_flags="$line_tables -O1"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCORVEX_SANITIZE=ON -DCORVEX_FUZZ=ON -DCORVEX_TOOLS_DIR="$CORVEX_TOOLS_DIR" "${linker[@]}" \
  -DCORVEX_TESTS_BY_PROGRAM=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="$sanitizer_flags" -DCMAKE_C_FLAGS_DEBUG="$sanitizer_flags" \
  -DCORVEX_TEST_FLAGS="$line_tables;-O0;-fno-sanitize=undefined"
# Each test program is one CTest test here: a sanitized program's start and leak check cost about
# half a CPU second, over a thousand times when each test had its own; a failure still names its
# test in the program's output. Developers' builds keep one CTest test per test. A sanitized
# program the build itself runs needs no leak check: the tests run the same code with one.
ASAN_OPTIONS=detect_leaks=0 cmake --build build-asan
# The run also leaves the tests' documents below build-fuzz/corpus as fuzzing seeds.
phase sanitizer tests
# CTest starts the slowest tests first by the times it recorded; a fresh build has none and would
# start them in the order they are listed, so one may start last and hold the run while the other
# cores idle. tools/ci-test-costs.txt gives the slowest test programs' seconds (name, runs,
# seconds) to start from; a program missing there only starts later.
costs=build-asan/Testing/Temporary/CTestCostData.txt
if [ ! -e "$costs" ]; then mkdir -p "$(dirname "$costs")" && cp tools/ci-test-costs.txt "$costs"; fi
(corpus="$PWD/build-fuzz/corpus" && cd build-asan &&
  CORVEX_FUZZ_CORPUS="$corpus" ctest "${ctest_args[@]}" -j"$test_jobs")

# The mixer's tests once more with ThreadSanitizer against the playback thread; built without
# MIDI, which also shows that the library goes without it.
phase thread sanitizer
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVEX_TSAN=ON -DCORVEX_MIDI=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG=$line_tables -DCMAKE_C_FLAGS_DEBUG=$line_tables "${linker[@]}"
cmake --build build-tsan --target sound_mixer_tests
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest "${ctest_args[@]}" -j"$jobs" -L sound)

# The libFuzzer targets of the sanitizer build, as many side by side as there are cores.
phase fuzz
# Under the sanitizers a table or client target's input costs some 30 ms: thirty seconds a target
# give each thousands of inputs where there are cores for it (two minutes on eight), twenty on a
# small machine (about five minutes on two).
fuzz_seconds=30
if [ "$jobs" -lt 4 ]; then fuzz_seconds=20; fi
FUZZ_BUILD=build-asan FUZZ_SECONDS=$fuzz_seconds tools/fuzz.sh
phase done

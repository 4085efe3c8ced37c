#!/usr/bin/env bash
# Builds twice (plain, and with AddressSanitizer+UndefinedBehaviorSanitizer) and runs every test,
# builds the mixer's tests with ThreadSanitizer and runs them, then builds the fuzz targets with
# clang and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEX_BENCH=ON
cmake --build build
# The plain run also leaves the tests' documents below build-fuzz/corpus as fuzzing seeds.
(corpus="$PWD/build-fuzz/corpus" && cd build && CORVEX_FUZZ_CORPUS="$corpus" ctest --output-on-failure -j"$jobs")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVEX_SANITIZE=ON
cmake --build build-asan
(cd build-asan && ctest --output-on-failure -j"$jobs")

# The mixer's tests once more with ThreadSanitizer against the playback thread; built without
# MIDI, which also shows that the library goes without it.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVEX_TSAN=ON -DCORVEX_MIDI=OFF
cmake --build build-tsan --target sound_mixer_tests
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j"$jobs" -L sound)

# libFuzzer targets (clang), about a minute each, side by side.
tools/fuzz.sh

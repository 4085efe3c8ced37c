#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (build-fuzz/) and runs them side by side for
# FUZZ_SECONDS (default 60), each from the seeds the tests wrote below build-fuzz/corpus/<name>
# (tools/test-all.sh sets CORVEX_FUZZ_CORPUS for the plain test run) plus its own findings.
# A crash, leak or sanitizer report fails the script; the reproducer stays in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVEX_FUZZ=ON -DCORVEX_TESTS=OFF
cmake --build build-fuzz

pids=()
names=()
for target in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  findings="$PWD/build-fuzz/findings/$name"
  corpus="$PWD/build-fuzz/corpus/$name"
  exe="$PWD/$target"
  mkdir -p "$corpus" "$findings"
  # Absolute paths: the targets that keep a file database move into a scratch folder at start.
  # The time-out is for hangs: one new account costs a deliberately slow password hash, and all
  # the targets share the cores, so a sound input can take well over ten seconds.
  (cd "$findings" &&
    "$exe" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$findings" "$corpus" \
      >fuzz.log 2>&1) &
  pids+=($!)
  names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' \
      "build-fuzz/findings/${names[$i]}/fuzz.log" || true)"
  else
    echo "fuzz ${names[$i]}: FAILED"
    tail -n 60 "build-fuzz/findings/${names[$i]}/fuzz.log"
    status=1
  fi
done
exit $status

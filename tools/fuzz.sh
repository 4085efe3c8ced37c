#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (build-fuzz/) and runs them, as many side by
# side as there are cores (FUZZ_JOBS), for FUZZ_SECONDS each (default 15: a core each, so the
# whole run takes about targets/cores quarter minutes), each from the seeds the tests wrote below
# build-fuzz/corpus/<name> (tools/test-all.sh sets CORVEX_FUZZ_CORPUS for the sanitizer build's
# test run) plus its own findings. FUZZ_BUILD names a build folder configured with CORVEX_FUZZ
# whose targets are already built (CI's sanitizer build): they are run from there, unbuilt.
# A crash, leak or sanitizer report fails the script; the reproducer stays in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-15}
jobs=${FUZZ_JOBS:-$(nproc)}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

build=${FUZZ_BUILD:-}
if [ -z "$build" ]; then
  build=build-fuzz
  # Line tables are all the sanitizers' reports need, at much less compile time than full debug
  # information.
  fuzz_flags="-O2 -gline-tables-only -DNDEBUG"
  # CORVEX_TOOLS_DIR (another build's tools/) stages the kit with tools that run without the
  # sanitizers, as tools/test-all.sh does.
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVEX_FUZZ=ON -DCORVEX_TESTS=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$fuzz_flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$fuzz_flags" -DCORVEX_TOOLS_DIR="${CORVEX_TOOLS_DIR:-}"
  cmake --build build-fuzz
fi

fuzz_one() {
  local name=$1 exe=$2
  local findings="$PWD/build-fuzz/findings/$name" corpus="$PWD/build-fuzz/corpus/$name"
  mkdir -p "$corpus" "$findings"
  # Absolute paths: the targets that keep a file database move into a scratch folder at start.
  # The time-out is for hangs: one new account costs a deliberately slow password hash, so a
  # sound input can take several seconds.
  (cd "$findings" &&
    "$exe" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$findings" "$corpus" \
      >fuzz.log 2>&1)
}

names=()
running=0
mkdir -p build-fuzz/findings
for target in "$build"/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  names+=("$name")
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  running=$((running + 1))
  (if fuzz_one "$name" "$PWD/$target"; then echo ok; else echo failed; fi \
    >"build-fuzz/findings/$name.status") &
done
wait
status=0
for name in "${names[@]}"; do
  if [ "$(cat "build-fuzz/findings/$name.status")" = ok ]; then
    echo "fuzz $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' \
      "build-fuzz/findings/$name/fuzz.log" || true)"
  else
    echo "fuzz $name: FAILED"
    tail -n 60 "build-fuzz/findings/$name/fuzz.log"
    status=1
  fi
done
exit $status

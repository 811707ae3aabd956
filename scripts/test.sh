#!/usr/bin/env bash
# Builds Pellux and runs every test: the normal build, then the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the tests of the batch run's threads
# (workers, commit groups, their failures and kills) under ThreadSanitizer, then a short run of
# each fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest --output-on-failure -j"$jobs" --timeout 900)

cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DPELLUX_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" --timeout 1800)

# ThreadSanitizer over the suites whose runs use threads. A kernel whose address layout it
# cannot work with makes it stop at once ("unexpected memory mapping"); it is then tried with
# the layout fixed, and skipped, saying so, where even that is not allowed.
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLUX_THREAD_SANITIZE=ON >/dev/null
cmake --build "$root/build-tsan" -j"$jobs" --target pellux test_batch test_reliability test_corpus
tsan=()
if ! "$root/build-tsan/pellux" --version >/dev/null 2>&1; then
  tsan=(setarch "$(uname -m)" -R)
  if ! "${tsan[@]}" "$root/build-tsan/pellux" --version >/dev/null 2>&1; then
    echo "ThreadSanitizer cannot run on this machine: its tests are skipped" >&2
    tsan=(skip)
  fi
fi
if [ "${tsan[0]:-}" != skip ]; then
  export PELLUX_EXE="$root/build-tsan/pellux"
  run_tsan() {  # SUITE [ARGUMENTS...]: its output in build-tsan/SUITE.log
    (cd "$root/build-tsan" && TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
      ${tsan[@]+"${tsan[@]}"} "./$1" "${@:2}" >"$1.log" 2>&1)
  }
  status=0
  pids=()
  run_tsan test_batch & pids+=($!)
  run_tsan test_reliability & pids+=($!)
  run_tsan test_corpus '--gtest_filter=BatchWorkers.*' & pids+=($!)
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  if [ "$status" != 0 ]; then
    grep -h -A30 "ThreadSanitizer\|FAILED" "$root"/build-tsan/test_*.log | head -200 >&2
    echo "ThreadSanitizer: a suite failed (logs in build-tsan/test_*.log)" >&2
    exit 1
  fi
  echo "ThreadSanitizer: the batch, reliability and worker suites passed"
  unset PELLUX_EXE
fi

# Each fuzz target a fixed number of runs from a fixed seed: the same inputs on every machine.
if [ -x "$root/scripts/fuzz.sh" ]; then
  PELLUX_FUZZ_RUNS="${PELLUX_FUZZ_RUNS:-8000}" "$root/scripts/fuzz.sh" 10
fi

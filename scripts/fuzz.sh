#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*.cpp, with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs each for SECONDS seconds.
#
#   scripts/fuzz.sh SECONDS [TARGET...]
#
# Seeds are read from the test corpus and the golden files; the working corpus lives in a
# temporary directory, so nothing is written into the repository. Environment:
#   PELLUX_FUZZ_PARALLEL  targets run at the same time (default 4)
#   PELLUX_FUZZ_KEEP      a directory that keeps each target's corpus, log and findings
#   PELLUX_FUZZ_RUNS      run each target this many times from seed 1 instead of SECONDS
#   PELLUX_FUZZ_JOBS      build jobs (default 4)
#   PELLUX_FUZZ_CXXFLAGS  extra compiler flags (a build directory of their own), e.g.
#                         -fno-sanitize=nonnull-attribute to look past a known finding
#   PELLUX_FUZZ_FORK      set: keep fuzzing after a finding (libFuzzer's fork mode), collecting
#                         every crash, hang and broken property under findings/
# Exits 1 when a target found a crash, a hang or a broken property; the input is kept under
# PELLUX_FUZZ_KEEP (or the temporary directory, which is then not removed) and its path printed.
set -euo pipefail
# The whole script is one function, read before it runs: editing the file during a long run
# cannot change what the run does.
main() {
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
shift || true
build="$root/build-fuzz${PELLUX_FUZZ_CXXFLAGS:+-custom}"
corpus="${PELLUX_CORPUS_DIR:-$root/../shared/corpus/visible}"
parallel=${PELLUX_FUZZ_PARALLEL:-4}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLUX_FUZZ=ON -DPELLUX_TESTS=OFF -DCMAKE_CXX_FLAGS="${PELLUX_FUZZ_CXXFLAGS:-}" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$build" -j"${PELLUX_FUZZ_JOBS:-4}" --target "${targets[@]}"

if [ -n "${PELLUX_FUZZ_KEEP:-}" ]; then
  work=$(mkdir -p "$PELLUX_FUZZ_KEEP" && cd "$PELLUX_FUZZ_KEEP" && pwd)
  keep=1
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/pellux-fuzz.XXXXXX")
  keep=0
fi

# Seeds that are not plain files of the repository are made here.
seeds="$work/seeds"
mkdir -p "$seeds/settings" "$seeds/record" "$seeds/dictionary" "$seeds/command_line"
defaults="$seeds/defaults.ini"
if [ -x "$build/fuzz_reformat_settings" ]; then
  PELLUX_FUZZ_PRINT_DEFAULTS=1 "$build/fuzz_reformat_settings" >"$defaults"
else
  : >"$defaults"
fi
n=0
for f in "$corpus"/*.pas "$corpus"/*.pp; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  [ $((n % 8)) -eq 0 ] || continue  # every eighth program, behind the default record
  cat "$defaults" "$f" >"$seeds/settings/$(basename "$f")"
done
cp "$defaults" "$seeds/record/defaults"
{ printf '3.00'; tail -c +5 "$defaults"; } >"$seeds/record/old-version"
head -c 100 "$defaults" >"$seeds/record/short"
printf 'Count\r\nMaxLineCount\r\nWriteLn\r\n' >"$seeds/dictionary/sorted"
printf 'zeta\nAlpha\n\nbeta' >"$seeds/dictionary/unsorted"
if [ -f "$root/data/Pellux.CAP" ]; then cp "$root/data/Pellux.CAP" "$seeds/dictionary/"; fi
printf '\0X.PAS\0/B\0/S' >"$seeds/command_line/batch"
printf '\1/?\0/B' >"$seeds/command_line/usage"
printf '\2/home/me/src/*.pas\0-bs\0/r\0--help' >"$seeds/command_line/paths"
mkdir -p "$seeds/batch_run"
printf '/mem/*.p*\0/B\0/S' >"$seeds/batch_run/all"
printf '/mem/A.PAS\0/mem/c.pp\0/B/R' >"$seeds/batch_run/named"
printf '/mem/*\0/mem/missing.pas\0/bs' >"$seeds/batch_run/missing"

mkdir -p "$seeds/symbol_cache"
if [ -x "$build/fuzz_symbol_cache" ]; then
  PELLUX_FUZZ_CACHE_SEEDS="$seeds/symbol_cache" PELLUX_FUZZ_SEED_SOURCES="$corpus" \
    "$build/fuzz_symbol_cache" >/dev/null 2>&1 || true
fi

golden="$root/tests/golden/cases"
seed_dirs() {
  case "$1" in
    fuzz_reformat | fuzz_scan | fuzz_block) echo "$corpus" "$golden" ;;
    fuzz_reformat_settings) echo "$seeds/settings" ;;
    fuzz_settings_record) echo "$seeds/record" ;;
    fuzz_dictionary) echo "$seeds/dictionary" ;;
    fuzz_command_line) echo "$seeds/command_line" ;;
    fuzz_batch_run) echo "$seeds/batch_run" ;;
    fuzz_symbol_cache) echo "$seeds/symbol_cache" ;;
    fuzz_help_text) echo "$root/data" ;;
    *) echo "$corpus" ;;
  esac
}
max_len() {
  case "$1" in
    fuzz_reformat_settings) echo 16663 ;;
    fuzz_dictionary) echo 20000 ;;
    fuzz_command_line | fuzz_settings_record | fuzz_batch_run) echo 1024 ;;
    fuzz_symbol_cache) echo 65536 ;;
    fuzz_help_text) echo 131072 ;;
    *) echo 16384 ;;
  esac
}

run_target() {
  local target=$1 dir="$work/$1"
  mkdir -p "$dir/corpus" "$dir/findings"
  local existing=()
  for d in $(seed_dirs "$target"); do [ -d "$d" ] && existing+=("$d"); done
  local mode=()
  # A count of runs from a fixed seed gives the same inputs every time (the test command uses
  # it, so a run of the tests never depends on how fast the machine is); else a time limit.
  local limit=(-max_total_time="$seconds")
  if [ -n "${PELLUX_FUZZ_RUNS:-}" ]; then limit=(-runs="$PELLUX_FUZZ_RUNS" -seed=1); fi
  if [ -n "${PELLUX_FUZZ_FORK:-}" ]; then
    mode=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/$target" "${mode[@]}" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_len "$target")" -print_final_stats=1 -artifact_prefix="$dir/findings/" \
    "$dir/corpus" "${existing[@]}" >"$dir/log" 2>&1
}

status=0
pids=()
names=()
for target in "${targets[@]}"; do
  [ -x "$build/$target" ] || { echo "fuzz: no target $target" >&2; status=1; continue; }
  run_target "$target" &
  pids+=($!)
  names+=("$target")
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 0.2; done
done
for i in "${!pids[@]}"; do
  target=${names[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  log="$work/$target/log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  took=
  if [ -z "$rate" ]; then  # fork mode reports "exec/s: N" on its progress lines
    runs=$({ grep -a -o '^#[0-9]*' "$log" || true; } | tail -1 | tr -d '#')
    took=$({ grep -a -o 'time: [0-9]*s' "$log" || true; } | tail -1 | tr -dc '0-9')
    [ -n "$runs" ] && [ -n "$took" ] && [ "$took" -gt 0 ] && rate=$((runs / took))
  fi
  found=$(find "$work/$target/findings" -type f | wc -l)
  if [ "$found" -gt 0 ]; then result=FAILED; status=1; fi
  printf '%-26s %-6s %10s runs %8s exec/s %4s findings\n' "$target" "$result" "${runs:-?}" \
    "${rate:-?}" "$found"
  if [ "$result" = FAILED ]; then
    { grep -a -E 'property broken|ERROR: |SUMMARY: |Test unit written' "$log" || true; } |
      head -5 | sed 's/^/    /' || true
    keep=1
  fi
done
if [ "$keep" -eq 1 ]; then
  echo "fuzz: corpora, logs and findings in $work"
else
  rm -rf "$work"
fi
return "$status"
}
main "$@"
exit $?

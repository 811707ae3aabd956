#!/usr/bin/env bash
# A batch run of pellux over the corpus files that format against Free Pascal's ptop run once per
# file over the same files, taken in turns so that both see the same load on the machine.
#
#   bench/against_ptop.sh [CORPUS_DIR] [ROUNDS] [BUILD_DIR]
#
# Defaults: ../shared/corpus/visible, 5 rounds, build-rel (a Release build with pellux and
# engine_bench). The work lies under TMPDIR (default /dev/shm when there is one): the sources,
# the backups and the program's home with Pellux.TMP and Pellux.LOG, which pellux keeps beside
# its program file, so a copy of the program file goes there too. Files that abort are left out
# (a batch run stops at the first abort); engine_bench names them.
#
# On a disk: TMPDIR=/some/folder/on/the/disk bench/against_ptop.sh. With COMPARE_DIR set (for
# example COMPARE_DIR=/dev/shm), each round also runs pellux over the same files under that
# folder, so that one run shows the disk, the memory file system and ptop side by side. Where
# replace_floor is built too, each round also shows what the durable file steps of the run
# alone cost in the same folder (links, writes, syncs and renames, no formatting): the part of
# pellux's time that belongs to the disk.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$(cd "${1:-$root/../shared/corpus/visible}" && pwd)
rounds=${2:-5}
build=$(cd "${3:-$root/build-rel}" && pwd)
command -v ptop >/dev/null || { echo "ptop not found (Debian package fp-utils)" >&2; exit 1; }
for tool in pellux engine_bench; do
  [ -x "$build/$tool" ] || { echo "$build/$tool not built" >&2; exit 1; }
done
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ]; then export TMPDIR=/dev/shm; fi
work=$(mktemp -d)
other=""
if [ -n "${COMPARE_DIR:-}" ]; then other=$(mktemp -d -p "$COMPARE_DIR"); fi
trap 'rm -rf "$work" ${other:+"$other"}' EXIT

mkdir "$work/bin" "$work/all"
cp "$build/pellux" "$work/bin/"
cp "$corpus"/*.pas "$corpus"/*.pp "$work/all/" 2>/dev/null || true
"$build/engine_bench" "$corpus" 1 | sed -n 's|^aborted: .*/\([^/:]*\): .*|\1|p' |
  while read -r name; do rm -f "$work/all/$name"; done
count=$(find "$work/all" -type f | wc -l)
bytes=$(cat "$work/all"/* | wc -c)
echo "$count files, $bytes bytes, in $TMPDIR ($(df -T "$work" | awk 'NR == 2 { print $2 }'))"
if [ -n "$other" ]; then
  mkdir "$other/bin"
  cp "$build/pellux" "$other/bin/"
  cp -r "$work/all" "$other/all"
  echo "compared with $COMPARE_DIR ($(df -T "$other" | awk 'NR == 2 { print $2 }'))"
fi

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
for round in $(seq "$rounds"); do
  rm -rf "$work/run" "$work/out"
  cp -r "$work/all" "$work/run"
  mkdir "$work/out"
  # Sources at rest are on the disk already: a copy just made would have pellux write the
  # originals out when it syncs them for their backups (SYNC_COPIES=0 keeps them unwritten).
  if [ "${SYNC_COPIES:-1}" != 0 ]; then sync; fi
  start=$(now_ms)
  (cd "$work/run" && "$work/bin/pellux" "*.p*" /B /S >/dev/null 2>&1) || true
  pellux_ms=$(( $(now_ms) - start ))
  backups=$(find "$work/run" -name '*.~*' | wc -l)
  start=$(now_ms)
  for f in "$work/all"/*; do ptop "$f" "$work/out/${f##*/}" >/dev/null 2>&1 || true; done
  ptop_ms=$(( $(now_ms) - start ))
  floor=""
  if [ -x "$build/replace_floor" ]; then
    rm -rf "$work/floor"
    cp -r "$work/all" "$work/floor"
    if [ "${SYNC_COPIES:-1}" != 0 ]; then sync; fi
    floor=", the file steps alone $("$build/replace_floor" "$work/floor") ms"
  fi
  compared=""
  if [ -n "$other" ]; then
    rm -rf "$other/run"
    cp -r "$other/all" "$other/run"
    start=$(now_ms)
    (cd "$other/run" && "$other/bin/pellux" "*.p*" /B /S >/dev/null 2>&1) || true
    other_ms=$(( $(now_ms) - start ))
    compared=", under $COMPARE_DIR ${other_ms} ms (disk $(awk -v a="$pellux_ms" -v b="$other_ms" \
      'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }') times that)"
  fi
  echo "round $round: pellux ${pellux_ms} ms ($backups files replaced), ptop ${ptop_ms} ms," \
       "ratio $(awk -v a="$ptop_ms" -v b="$pellux_ms" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }')$floor$compared"
done

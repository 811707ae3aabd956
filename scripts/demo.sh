#!/usr/bin/env bash
# Builds Pellux and reformats the bundled sample in a scratch directory, printing the result.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DPELLUX_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target pellux
work=$(mktemp -d)
cp "$root/samples/"*.pas "$work/"
"$root/build/pellux" "$work/*.pas" /B
for f in "$work"/*.pas; do
  echo "==== $f"
  cat "$f"
done

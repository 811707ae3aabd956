#!/usr/bin/env bash
# Rewrites tests/golden/cases/*.expected.pas from the current formatter, for review.
# Inputs (*.pas) and options files are never touched. Review every change with `git diff`
# before committing: a golden file that records a wrong layout is worse than none.
#
# Usage: scripts/update-golden.sh [build-directory] [gtest filter, e.g. '*if_then*']
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
filter="${2:-*}"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j4 --target test_golden
PELLUX_UPDATE_GOLDEN=1 "$build/test_golden" --gtest_filter="Cases/GoldenTest.*${filter#\*}"
git -C "$root" status --short -- tests/golden/cases

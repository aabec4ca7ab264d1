#!/usr/bin/env bash
# Renames every top-level class, every method and every field of those
# classes in Free Pascal units that compile as they stand (100 units by
# default), one rename per run on a fresh copy of the unit, through the
# Pascal editor with the references in the whole unit; each renamed unit is
# compiled with fpc again and its ppudump symbol list compared with the
# original's (only the renamed name may differ). Prints the renames tried,
# compiled, refused (with the editor's reasons) and those that left
# references it listed, and the names not tried and why.
#
# Not part of the suite: one compile per name (many minutes). The suite's
# own run of the same test renames a sample.
#   scripts/pascal-rename-corpus.sh [UNITS]   (default 100; uses build/, JOBS build jobs, default 3)
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${BUILD_DIR:-build}
if [ ! -f "$dir/build.ninja" ]; then
  bash scripts/setup.sh
  cmake -S . -B "$dir" -G Ninja -DQOR_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ >/dev/null
fi
cmake --build "$dir" -j "${JOBS:-3}" --target editing_tests

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
QOR_PASCAL_RENAME_SAMPLE="${1:-100}" QOR_PASCAL_RENAME_PER_UNIT=0 "$dir/tests/editing/editing_tests" \
  --gtest_filter=PascalEntityRenamingFpcTest.RenamedClassesMethodsAndFieldsKeepTheUnitsCompiling >"$log" 2>&1 || status=$?
# The refusals, then the counts.
grep -E ' refused: ' "$log" || true
sed -n '/^units: /,/^\[/p' "$log" | grep -v '^\['
if grep -q '\[  SKIPPED \]' "$log"; then
  grep -A2 'SKIPPED\|Skipped' "$log" | head -5
fi
if [ "$status" -ne 0 ]; then
  echo "failures (the test's own output):"
  grep -E 'Failure|Expected|Which is|broke the unit|renaming ' "$log" | head -80
fi
exit "$status"

#!/usr/bin/env bash
# Renames every class and every method of the C# corpus libraries (log4net
# and Newtonsoft.Json) through the C# editor, one per file and compile, and
# checks that each library still compiles with mcs and that monodis lists
# the original's members with only the renamed names changed. Prints, per
# library, the renames tried, compiled and refused (with the editor's
# reason), and how many classes and methods were not tried and why (a name
# another file uses cannot be renamed by one module's rename).
#
# Not part of the suite: it compiles each library once per round, until no
# file has a name left (many minutes). The suite's own run of the same test
# renames a sample.
#   scripts/csharp-rename-corpus.sh            build/ (JOBS build jobs, default 3)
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
QOR_CSHARP_RENAME_ALL=1 "$dir/tests/editing/editing_tests" \
  --gtest_filter=CSharpRenamingMcsTest.RenamedClassesAndMethodsKeepTheLibrariesCompiling >"$log" 2>&1 || status=$?
# The refusals, then the counts.
grep -E ' refused: ' "$log" || true
grep -E ': [0-9]+ (renames tried|not tried)' "$log" || true
if grep -q '\[  SKIPPED \]' "$log"; then
  grep -A2 'SKIPPED\|Skipped' "$log" | head -5
fi
if [ "$status" -ne 0 ]; then
  echo "failures (the test's own output):"
  grep -E 'Failure|Expected|Which is|^[-+] ' "$log" | head -80
fi
exit "$status"

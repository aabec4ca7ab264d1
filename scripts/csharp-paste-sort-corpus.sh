#!/usr/bin/env bash
# Copies every class's members of the C# corpus libraries (log4net and
# Newtonsoft.Json) into a new empty class of the same file through the C#
# editor's copy and paste, and sorts every class in the default order; each
# library is compiled with mcs after each step, and monodis must list the
# same members after the sort. Prints, per library, the classes pasted,
# sorted and refused (with the editor's reason) and why the others were not
# tried.
#
# Not part of the suite: it works on every file of both libraries. The
# suite's own run of the same test works on every third file.
#   scripts/csharp-paste-sort-corpus.sh        build/ (JOBS build jobs, default 3)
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
QOR_CSHARP_PASTE_SORT_ALL=1 "$dir/tests/editing/editing_tests" \
  --gtest_filter=CSharpPasteSortMcsTest.PastedMembersAndSortedClassesKeepTheLibrariesCompiling >"$log" 2>&1 ||
  status=$?
# The refusals, then the counts.
grep -E ' (refused|not sorted): ' "$log" || true
grep -E ': [0-9]+ (classes|not copied)' "$log" || true
if grep -q '\[  SKIPPED \]' "$log"; then
  grep -A2 'SKIPPED\|Skipped' "$log" | head -5
fi
if [ "$status" -ne 0 ]; then
  echo "failures (the test's own output):"
  grep -E 'Failure|Expected|Which is|error CS|^[-+] ' "$log" | head -80
fi
exit "$status"

#!/usr/bin/env bash
# Checks that the C++ files changed since a revision (default: every tracked
# file) are formatted as .clang-format says; prints the files that are not.
#   scripts/format-check.sh [REV]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 2; }
if [ $# -ge 1 ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$1" -- '*.cpp' '*.h')
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi
((${#files[@]})) || exit 0
# Batches of files on every processor; clang-format names each file it would
# change as "FILE:LINE:COL: error: code should be clang-formatted".
rc=0
output=$(printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 >/dev/null) ||
  rc=$?
mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$output" |
  LC_ALL=C sort -u)
if ((${#bad[@]})); then
  printf 'not formatted (run clang-format -i): %s\n' "${bad[@]}" >&2
  exit 1
fi
if ((rc)); then
  printf '%s\n' "$output" >&2
  exit 1
fi

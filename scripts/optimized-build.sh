#!/usr/bin/env bash
# The optimized build: GCC, Release, link-time and profile-guided
# optimization, warnings as errors.
#
#   scripts/optimized-build.sh [BUILD_DIR] [TARGET ...]
#       (default: build-optimized; qor_addin qorhost QorStrScan qorreg
#        qor-parse-bench qor-dump)
#
# Three steps in BUILD_DIR:
#   1. qor-parse-bench built to write a profile of its runs;
#   2. the training run: that program parses, and apart tokenizes, a fixed
#      sample of real units that shares no file with the list of
#      scripts/parse-bench.sh: one in eight of the units of the Free Pascal
#      sources without a {$mode delphi} directive and of the units of the
#      Lazarus sources outside lcl/, components/codetools/ and ide/ (the
#      sample is written to BUILD_DIR/training-files.txt);
#   3. the targets, compiled with that profile.
# Both builds are made anew each time: the profile belongs to the objects of
# the first. Code the training does not run (the C# parser, the
# refactorings) is optimized as in a Release build without a profile.
#
# TESTS=1 builds the test suites too (the target "all" then includes them),
# to run them on the optimized code.
#
# Environment: QOR_FPC_SOURCE (default /usr/share/fpcsrc/3.2.2),
# QOR_LAZARUS_SOURCE (default: the newest /usr/lib/lazarus/<version>), JOBS,
# TESTS.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-optimized}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(qor_addin qorhost QorStrScan qorreg qor-parse-bench qor-dump)
jobs=${JOBS:-$(nproc)}
source scripts/pascal-sources.sh

mkdir -p "$build"
build=$(cd "$build" && pwd)
profile="$build/profile"
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON
  -DQOR_WERROR=ON "-DQOR_BUILD_TESTS=$([[ "${TESTS:-0}" == 1 ]] && echo ON || echo OFF)" "-DQOR_PGO_DIR=$profile")

cmake -S . -B "$build" "${common[@]}" -DQOR_PGO=GENERATE >/dev/null
cmake --build "$build" -j "$jobs" --target qor-parse-bench

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pascal_sources "$fpc" "$lazarus" | LC_ALL=C sort >"$tmp/sources.txt"
under() { awk -v folder="$1/" 'index($0, folder) == 1' "$tmp/sources.txt"; }
under "$fpc" >"$tmp/fpc.txt"
under "$lazarus" | awk -v root="$lazarus/" '{
  rest = substr($0, length(root) + 1)
  if (index(rest, "lcl/") != 1 && index(rest, "components/codetools/") != 1 && index(rest, "ide/") != 1) print
}' >"$tmp/lazarus.txt"
bench="$build/bench/qor-parse-bench"
"$bench" --units "$tmp/fpc.txt" >"$tmp/fpc-units.txt"
"$bench" --delphi-units "$tmp/fpc-units.txt" >"$tmp/fpc-delphi.txt"
{
  LC_ALL=C comm -23 "$tmp/fpc-units.txt" "$tmp/fpc-delphi.txt"
  "$bench" --units "$tmp/lazarus.txt"
} | LC_ALL=C sort | awk 'NR % 8 == 0' >"$build/training-files.txt"
if [[ ! -s "$build/training-files.txt" ]]; then
  echo "no units to train with in $fpc and $lazarus" >&2
  exit 1
fi

# A fresh profile of this training run only.
rm -rf "$profile"
"$bench" "$build/training-files.txt" >/dev/null
# The tokenizer also as the programs that read tokens alone drive it.
"$bench" --tokenize "$build/training-files.txt" >/dev/null

cmake -S . -B "$build" "${common[@]}" -DQOR_PGO=USE >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

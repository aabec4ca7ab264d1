#!/usr/bin/env bash
# The parser benchmark over a fixed list of real units:
#   - the Delphi-mode units (a {$mode delphi} directive) of the Free Pascal
#     sources that hold no include directive, and
#   - the units of the Lazarus folders lcl/, components/codetools/ and ide/
#     that hold no include directive
# (a unit: a file whose first token is unit, program, library or package).
#
#   scripts/parse-bench.sh [BUILD_DIR]
#
# Without BUILD_DIR it measures the optimized build that users install
# (scripts/optimized-build.sh, made anew in build-optimized); with one, the
# build there (configured as RelWithDebInfo if it is not yet). Builds
# qor-parse-bench, QorStrScan and qorreg in BUILD_DIR and the peer, the
# CodeTools library's ctparse (../shared/peers/codetools/build.sh, into
# BUILD_DIR/peers/codetools), writes the list to BUILD_DIR/parse-bench-files.txt
# and prints, for the same files in the same run:
#   parse      the Delphi module explorer, model and linking passes included
#   +reading   the same with reading and decoding the files once added
#   CodeTools  the peer exploring every file (its time includes reading)
#   tokenizer  the Pascal tokenizer alone, set up as the parser sets it up
#   QorStrScan the string scanner program over the list (a whole run:
#              reading, tokenizing and its string engine)
# each as lines per second and MB/s, and the ratios of the peer's time to
# ours (parse with reading: the like-for-like one). The parse, tokenizer and
# peer figures are the fastest of REPEAT runs (default 5). QorStrScan reads
# its settings from a temporary home folder, so the user's own settings are
# never touched. PEER=0 leaves the peer out.
#
# Environment: QOR_FPC_SOURCE (default /usr/share/fpcsrc/3.2.2),
# QOR_LAZARUS_SOURCE (default: the newest /usr/lib/lazarus/<version>),
# REPEAT, PEER.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-optimized}
repeat=${REPEAT:-5}
source scripts/pascal-sources.sh

if [[ -z "${1:-}" ]]; then
  bash scripts/optimized-build.sh "$build" qor-parse-bench QorStrScan qorreg >/dev/null
else
  if [[ ! -f "$build/build.ninja" && ! -f "$build/Makefile" ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$build" --target qor-parse-bench QorStrScan qorreg -j "${JOBS:-4}" >/dev/null
fi

bench="$build/bench/qor-parse-bench"
list="$build/parse-bench-files.txt"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Pascal sources of a folder that hold no {$I file} / {$INCLUDE file}
# ({$I+} and {$I-} switch I/O checks and are no include).
pascal_files() {
  pascal_sources "$@" | tr '\n' '\0' | xargs -0 grep -LiE '\{\$(i|include)[[:space:]]' || true
}

pascal_files "$fpc" | LC_ALL=C sort >"$tmp/fpc.txt"
pascal_files "$lazarus/lcl" "$lazarus/components/codetools" "$lazarus/ide" | LC_ALL=C sort >"$tmp/lazarus.txt"
{
  "$bench" --delphi-units "$tmp/fpc.txt"
  "$bench" --units "$tmp/lazarus.txt"
} >"$list"

rate() {  # rate NAME LINES BYTES MS
  awk -v name="$1" -v lines="$2" -v bytes="$3" -v ms="$4" 'BEGIN {
    s = ms / 1000
    printf "%-10s %8.1f ms  %6.2f million lines/s  %7.1f MB/s\n", name, ms, lines / s / 1e6, bytes / s / 1e6
  }'
}
field() {  # field LINE NAME: the number after NAME
  awk -v name="$2" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }' <<<"$1"
}

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }

# The peer, built once into the build folder.
ctparse=
if [[ "${PEER:-1}" != 0 ]]; then
  peers=$(cd ../shared/peers 2>/dev/null && pwd || true)
  [[ -n "$peers" ]] || peers=/work/shared/peers
  ctparse="$PWD/$build/peers/codetools/ctparse"
  if [[ ! -x "$ctparse" || "$peers/codetools/ctparse.lpr" -nt "$ctparse" ]]; then
    ctparse=$(bash "$peers/codetools/build.sh" "$PWD/$build/peers/codetools" | tail -n 1)
  fi
fi

# Our parse and the peer's run by turns, so that both see the same load of
# the machine; the fastest run of each counts.
parsems=
readms=
peerms=
for ((run = 0; run < repeat; run++)); do
  parse=$("$bench" "$list")
  parsems=$(min "$parsems" "$(field "$parse" ms)")
  readms=$(min "$readms" "$(field "$parse" readms)")
  if [[ -n "$ctparse" ]]; then
    peer=$("$ctparse" "$list")
    peerms=$(min "$peerms" "$(field "$peer" ms)")
  fi
done
tokens=$("$bench" --repeat="$repeat" --tokenize "$list")
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
echo "build: $build ($(cached CMAKE_BUILD_TYPE), link-time optimization: $(cached CMAKE_INTERPROCEDURAL_OPTIMIZATION), profile-guided: $(cached QOR_PGO))"
echo "files: $fpc (Delphi mode), $lazarus (lcl, components/codetools, ide); list in $list"
echo "parse:     $parse"
[[ -n "$ctparse" ]] && echo "CodeTools: $peer"
echo "tokenizer: $tokens"
lines=$(field "$parse" lines)
bytes=$(field "$parse" bytes)
rate parse "$lines" "$bytes" "$parsems"
rate +reading "$lines" "$bytes" "$(awk -v a="$parsems" -v b="$readms" 'BEGIN { print a + b }')"
if [[ -n "$ctparse" ]]; then
  rate CodeTools "$lines" "$bytes" "$peerms"
  awk -v peer="$peerms" -v parse="$parsems" -v read="$readms" 'BEGIN {
    printf "ratio      %.2f (CodeTools / parse with reading)   %.2f (CodeTools / parse alone)\n",
      peer / (parse + read), peer / parse
  }'
fi
rate tokenizer "$lines" "$bytes" "$(field "$tokens" ms)"

# QorStrScan needs the string wizard's settings: the defaults, imported into
# a registry store below a temporary home.
mkdir -p "$tmp/home/.config" "$tmp/home/.local/share"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
"$build/platform/qorreg" import samples/ResStrWizard.reg >/dev/null
best=
for ((run = 0; run < repeat; run++)); do
  start=$(date +%s%N)
  "$build/strscan/QorStrScan" "-files$list" "-output$tmp/strscan.txt" >/dev/null || true
  ms=$((($(date +%s%N) - start) / 1000000))
  if [[ -z "$best" || $ms -lt $best ]]; then best=$ms; fi
done
rate QorStrScan "$lines" "$bytes" "$best"

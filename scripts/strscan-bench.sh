#!/usr/bin/env bash
# Times QorStrScan over every Pascal file of the Free Pascal sources, beside
# `grep -c "'"` over the same files in the same run, and over one generated
# line of 140,000 literals (about 1 MB).
#
#   scripts/strscan-bench.sh [QorStrScan ...]
#
# Without arguments it times build/strscan/QorStrScan; give several programs
# (an older build, say) to compare them in one run, taking turns. Each is run
# QOR_BENCH_RUNS times (default 5); the best and the median wall-clock time
# are printed, and the ratio to grep. The settings come from a fresh home
# folder (qorreg from build/platform, or QORREG: an older qorreg writes a
# store every build can read). Files with a malformed literal end a
# run, so they are left out (found with the first program, whose fatal error
# names the file). QOR_FPC_SOURCE overrides the source folder.
set -euo pipefail
cd "$(dirname "$0")/.."

root=${QOR_FPC_SOURCE:-/usr/share/fpcsrc/3.2.2}
runs=${QOR_BENCH_RUNS:-5}
qorreg=${QORREG:-build/platform/qorreg}
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(build/strscan/QorStrScan)
[ -d "$root" ] || { echo "Free Pascal sources not found: $root" >&2; exit 1; }
for p in "$qorreg" "${programs[@]}"; do [ -x "$p" ] || { echo "not built: $p" >&2; exit 1; }; done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
"$qorreg" add 'HKCU\Software\Orvel Software\Qor\13.0\ResStrWizard' /v MinStringLength /d 2 /f >/dev/null
# A program may write its settings back in its own store format; each run
# starts from the store as qorreg wrote it, so builds of other formats can
# take turns.
cp -a "$XDG_CONFIG_HOME" "$work/settings"
fresh_settings() { rm -rf "$XDG_CONFIG_HOME" && cp -a "$work/settings" "$XDG_CONFIG_HOME"; }

# The files the tests scan: .pas .pp .inc .lpr .dpr in any case, sorted.
find "$root" -type f \( -iname '*.pas' -o -iname '*.pp' -o -iname '*.inc' -o -iname '*.lpr' -o -iname '*.dpr' \) |
  LC_ALL=C sort >"$work/all.txt"
cp "$work/all.txt" "$work/list.txt"
left_out=0
for _ in $(seq 1 100); do
  status=0
  out=$("${programs[0]}" "-files$work/list.txt" "-output$work/report.txt") || status=$?
  [ "$status" -eq 255 ] || break
  bad=$(printf '%s\n' "$out" | sed -n 's/^\(.*\)([0-9]*): .*$/\1/p' | tail -1)
  [ -n "$bad" ] && grep -qxF -- "$bad" "$work/list.txt" || { printf '%s\n' "$out" >&2; exit 1; }
  grep -vxF -- "$bad" "$work/list.txt" >"$work/next.txt"
  mv "$work/next.txt" "$work/list.txt"
  left_out=$((left_out + 1))
done
tr '\n' '\0' <"$work/list.txt" >"$work/list0"
files=$(wc -l <"$work/list.txt")
bytes=$(xargs -0 cat <"$work/list0" | wc -c)

# One line of 140,000 four-letter literals, 100,000 of them distinct.
python3 - "$work/long.pas" <<'EOF'
import sys
names = []
for i in range(140000):
    n = i % 100000
    s = ''
    for _ in range(4):
        s += chr(ord('a') + n % 26)
        n //= 26
    names.append("'" + s + "'")
with open(sys.argv[1], 'w') as f:
    f.write('begin\r\n  X(' + ','.join(names) + ');\r\nend.\r\n')
EOF

now() { date +%s%N; }
# Runs a command, printing its wall-clock time in milliseconds ("timeout"
# when it was stopped after $limit seconds, "failed" when it did not succeed).
limit=${QOR_BENCH_LIMIT:-60}
timed() {
  local start end status=0
  start=$(now)
  timeout "$limit" "$@" >/dev/null || status=$?
  end=$(now)
  if [ "$status" -eq 124 ]; then
    echo timeout
  elif [ "$status" -ne 0 ]; then
    echo failed
  else
    echo $(((end - start) / 1000000))
  fi
}
grep_tree() { xargs -0 grep -c "'" -- <"$work/list0" || true; }
# The report goes to standard output (thrown away, as grep's counts are):
# an -output file is written with fsync, whose time depends on the disk.
scan_tree() { "$1" "-files$work/list.txt"; }
scan_long() { "$1" "$work/long.pas"; }
export -f grep_tree scan_tree scan_long
export work

# Summary of a list of times: best and median, or that it timed out.
summary() {
  case " $* " in *" failed "*) echo "failed (exit status not 0)" && return ;; esac
  case " $* " in *" timeout "*) echo "stopped after ${limit} s" && return ;; esac
  printf '%s\n' "$@" | sort -n | awk '{t[NR]=$1} END {printf "best %6d ms  median %6d ms", t[1], t[int((NR+1)/2)]}'
}
best() { printf '%s\n' "$@" | sort -n | head -1; }

grep_tree >/dev/null  # the files into the page cache
declare -A tree long
grep_times=()
for _ in $(seq 1 "$runs"); do
  grep_times+=("$(timed bash -c grep_tree)")
  for i in "${!programs[@]}"; do
    fresh_settings
    tree[$i]="${tree[$i]:-} $(timed bash -c 'scan_tree "$0"' "${programs[$i]}")"
    # A program that ran out of time on the long line is not run on it again.
    case "${long[$i]:-}" in *timeout*) continue ;; esac
    fresh_settings
    long[$i]="${long[$i]:-} $(timed bash -c 'scan_long "$0"' "${programs[$i]}")"
  done
done

echo "Free Pascal sources: $files files, $bytes bytes ($left_out left out: a malformed literal); $runs runs each"
grep_best=$(best "${grep_times[@]}")
echo "  grep -c \"'\"                 $(summary "${grep_times[@]}")"
for i in "${!programs[@]}"; do
  # shellcheck disable=SC2086
  t_best=$(best ${tree[$i]})
  # shellcheck disable=SC2086
  ratio=""
  case "$t_best" in *[!0-9]* | "") ;; *) ratio="  ($(awk -v a="$t_best" -v b="$grep_best" 'BEGIN {printf "%.1f", a / (b > 0 ? b : 1)}') x grep)" ;; esac
  echo "  ${programs[$i]}: tree  $(summary ${tree[$i]})$ratio"
  # shellcheck disable=SC2086
  echo "  ${programs[$i]}: 1 MB line  $(summary ${long[$i]})"
done

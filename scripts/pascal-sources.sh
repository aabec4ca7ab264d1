# Sourced by the scripts that read the Free Pascal and Lazarus sources. Sets
# fpc and lazarus to their folders, or stops with a message when one is not
# there:
#   QOR_FPC_SOURCE      default /usr/share/fpcsrc/3.2.2
#   QOR_LAZARUS_SOURCE  default the newest /usr/lib/lazarus/<version>
# and defines pascal_sources FOLDER...: the Pascal source files below the
# folders, one path a line.
fpc=${QOR_FPC_SOURCE:-/usr/share/fpcsrc/3.2.2}
lazarus=${QOR_LAZARUS_SOURCE:-}
if [[ -z "$lazarus" ]]; then
  for dir in /usr/lib/lazarus/*/; do
    [[ -d "$dir/lcl" ]] && lazarus=${dir%/}
  done
fi
if [[ ! -d "$fpc" ]]; then
  echo "Free Pascal sources not found at $fpc (package fpc-source-3.2.2, or set QOR_FPC_SOURCE)" >&2
  exit 1
fi
if [[ -z "$lazarus" || ! -d "$lazarus/lcl" ]]; then
  echo "Lazarus sources not found (package lazarus-src-2.2, or set QOR_LAZARUS_SOURCE)" >&2
  exit 1
fi

pascal_sources() {
  find "$@" -type f \( -iname '*.pas' -o -iname '*.pp' -o -iname '*.dpr' -o -iname '*.lpr' -o -iname '*.inc' \)
}

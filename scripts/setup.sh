#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Qor.
# Safe to run again: it installs only missing packages.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  # Build folders of one tree share the objects they compile alike.
  ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # Regular expressions.
  libpcre2-dev
  # Spell checking: Hunspell and its American English dictionary.
  libhunspell-dev hunspell-en-us
  # Real code nobody here wrote, and the compiler that checks refactored output.
  fpc fpc-source-3.2.2 lazarus-src-2.2
  # ppudump lists what compiled units declare (the parser's oracle check).
  fp-utils-3.2.2
  # The C# compiler that checks rendered C# declarations.
  mono-mcs
  # The C# class libraries and run time: the parser oracle compiles the C# corpus and lists the assembly by reflection.
  mono-devel
  # monodis lists the types and members of a compiled assembly (the C# sorters' oracle check).
  mono-utils
  # clang with libFuzzer for the fuzz targets, and the formatter CI checks with.
  clang libclang-rt-14-dev clang-format
  # xmllint checks the XML writer's output; expand/unexpand the white-space routines.
  libxml2-utils
  coreutils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # Optional packages (the real-code corpora) may be missing from a mirror;
  # the tests that need them skip with a message.
  if ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null; then
    for p in "${missing[@]}"; do
      $SUDO apt-get install -y -qq --no-install-recommends "$p" </dev/null || echo "warning: could not install $p"
    done
  fi
fi

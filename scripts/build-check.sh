#!/usr/bin/env bash
# Builds Qor (without running anything) the ways users and CI build it:
#   scripts/build-check.sh release   GCC, Release, in build-release/
#   scripts/build-check.sh clang     clang, RelWithDebInfo, in build-clang/
#   scripts/build-check.sh oldest    the add-in library for the oldest IDE
#                                    (QOR_IDE_VERSION=2, Delphi 5) and qorhost,
#                                    in build-oldest/, then the library started
#                                    and stopped once in qorhost
# Warnings are errors in all.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

case "${1:-}" in
  release) dir=build-release; flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++) ;;
  clang) dir=build-clang; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++) ;;
  oldest)
    cmake -S . -B build-oldest -G Ninja -DQOR_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_IDE_VERSION=2 \
      -DQOR_BUILD_TESTS=OFF -DQOR_BUILD_BENCH=OFF >/dev/null
    cmake --build build-oldest -j "$(nproc)" --target qor_addin qorhost
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    printf 'print menu\n' >"$home/steps.txt"
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
      build-oldest/qorhost/qorhost --addin build-oldest/qorhost/libRavonD5.so "$home/steps.txt" >/dev/null
    build-oldest/qorhost/qorhost --addin build-oldest/qorhost/libRavonD5.so --version
    exit 0
    ;;
  *) echo "usage: scripts/build-check.sh release|clang|oldest" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja -DQOR_WERROR=ON "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"

#!/usr/bin/env bash
# Builds Qor (without running anything) the ways users and CI build it:
#   scripts/build-check.sh release   GCC, Release, in build-release/
#   scripts/build-check.sh clang     clang, RelWithDebInfo, in build-clang/
# Warnings are errors in both.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

case "${1:-}" in
  release) dir=build-release; flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++) ;;
  clang) dir=build-clang; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "usage: scripts/build-check.sh release|clang" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja -DQOR_WERROR=ON "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"

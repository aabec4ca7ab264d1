#!/usr/bin/env bash
# Builds Qor (without running its tests) the other ways users and CI build it:
#   scripts/build-check.sh release   GCC, Release, in build-release/ (the build
#                                    scripts/test.sh makes and tests in build/)
#   scripts/build-check.sh clang     every file of the tree (tests and
#                                    benchmarks included) compiled once by
#                                    clang for its diagnostics, with no object
#                                    file written or program linked; the
#                                    folder build-clang/ holds the
#                                    configuration and the test suites'
#                                    precompiled GoogleTest headers only
#   scripts/build-check.sh oldest    the add-in library for the oldest IDE
#                                    (QOR_IDE_VERSION=2, Delphi 5) and qorhost,
#                                    in build-oldest/, then the library started
#                                    and stopped once in qorhost
# Warnings are errors in all. JOBS sets the number of jobs (default: the
# processors this process may run on). The GCC builds compile through ccache
# where it is installed: after scripts/test.sh, only the code that depends on
# the IDE version is compiled again for the oldest IDE.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=${JOBS:-$(nproc)}

case "${1:-}" in
  release)
    cmake -S . -B build-release -G Ninja -DQOR_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ >/dev/null
    cmake --build build-release -j "$jobs"
    ;;
  clang)
    cmake -S . -B build-clang -G Ninja -DQOR_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQOR_TEST_PCH=ON \
      -DQOR_TEST_PCH_GTEST_ONLY=ON -DQOR_CCACHE=OFF >/dev/null
    python3 scripts/syntax-check.py build-clang "$jobs"
    ;;
  oldest)
    cmake -S . -B build-oldest -G Ninja -DQOR_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
      -DQOR_IDE_VERSION=2 -DQOR_BUILD_TESTS=OFF -DQOR_BUILD_BENCH=OFF >/dev/null
    cmake --build build-oldest -j "$jobs" --target qor_addin qorhost
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    printf 'print menu\n' >"$home/steps.txt"
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
      build-oldest/qorhost/qorhost --addin build-oldest/qorhost/libRavonD5.so "$home/steps.txt" >/dev/null
    build-oldest/qorhost/qorhost --addin build-oldest/qorhost/libRavonD5.so --version
    ;;
  *) echo "usage: scripts/build-check.sh release|clang|oldest" >&2; exit 2 ;;
esac

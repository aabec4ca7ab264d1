#!/usr/bin/env bash
# Builds Qor and runs every test suite.
#   scripts/test.sh             plain build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/test.sh --tsan      ThreadSanitizer build in build-tsan/, running only the tests of
#                               the background threads (module cache, file module cache,
#                               main-loop posting, the clipboard's sessions, program starts, the string
#                               scanner's scanning threads)
#   scripts/test.sh --optimized the optimized build users install (scripts/optimized-build.sh)
#                               in build-optimized/, with the test suites
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
targets=()
selection=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
elif [ "${1:-}" = "--tsan" ]; then
  dir=build-tsan
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TSAN=ON -DQOR_BUILD_BENCH=OFF)
  targets=(--target codemodel_tests platform_tests strscan_tests)
  selection=(-R '^(ModuleCache|FileModuleCacheThreadTest|MainLoopThreads|ClipboardTest\.|ShellExecuteTest\.|QorStrScanTest\.)')
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
fi

jobs=$(nproc)
if [ "${1:-}" = "--optimized" ]; then
  dir=build-optimized
  TESTS=1 bash scripts/optimized-build.sh "$dir" all
  exec ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
fi
cmake -S . -B "$dir" -G Ninja -DQOR_WERROR=ON "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "${targets[@]}"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 "${selection[@]}"

#!/usr/bin/env bash
# Builds Qor and runs its test suites, then names the tests that skipped and
# why (with CI set, a skipped test fails the run).
#   scripts/test.sh             plain build in build/ (GCC, Release, warnings as
#                               errors): every suite
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build
#                               in build-asan/ (-O1, line tables): every suite (the
#                               benchmarks are not built)
#   scripts/test.sh --tsan      ThreadSanitizer build in build-tsan/, running only the tests of
#                               the background threads (module cache, file module cache,
#                               main-loop posting, the clipboard's sessions, program starts, the string
#                               scanner's scanning threads, the source indexer's scan)
#   scripts/test.sh --optimized the optimized build users install (scripts/optimized-build.sh)
#                               in build-optimized/, with the code model's suites (the
#                               tokenizers, parsers and module cache on optimized code)
# JOBS sets the number of build and test jobs (default: the processors this
# process may run on, so that taskset limits it).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

dir=build
flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++)
targets=()
selection=()
testdir=
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DQOR_BUILD_BENCH=OFF)
  # The leak check's tracking of dynamically allocated thread-local storage
  # faults on the storage of a library that was unloaded (qorhost unloads the
  # add-in before it exits); the check still scans the static TLS and every
  # stack and heap.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
elif [ "${1:-}" = "--tsan" ]; then
  dir=build-tsan
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TSAN=ON -DQOR_BUILD_BENCH=OFF)
  targets=(--target codemodel_tests platform_tests strscan_tests indexer_tests)
  selection=(-R '^(ModuleCache|FileModuleCacheThreadTest|MainLoopThreads|ClipboardTest\.|ShellExecuteTest\.|QorStrScanTest\.|SourceIndexerThreadTest\.|SourceIndexerTest\.|SourceIndexScanTest\.)')
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
fi

jobs=${JOBS:-$(nproc)}
if [ "${1:-}" = "--optimized" ]; then
  dir=build-optimized
  TESTS=1 JOBS=$jobs bash scripts/optimized-build.sh "$dir" qor_addin qorhost QorStrScan qorreg qor-parse-bench qor-dump \
    codemodel_tests
  testdir=$dir/tests/codemodel
else
  cmake -S . -B "$dir" -G Ninja -DQOR_WERROR=ON "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
  testdir=$dir
fi
# A fresh build folder has no record of what each test costs, and ctest then
# starts the tests in their order, the slowest (those that run the compilers
# over real code) among the last. Until a run has recorded the costs, the
# slow kinds are named by their suites and start first.
costs=$testdir/Testing/Temporary/CTestCostData.txt
if [[ ! -s "$costs" ]]; then
  mkdir -p "$(dirname "$costs")"
  ctest --test-dir "$testdir" -N "${selection[@]}" | sed -n 's/^ *Test *#[0-9]*: //p' |
    awk '{ print $1, 1, ($1 ~ /(Fpc|Mcs|Corpus|Oracle|Compile|Stress|Road)/ ? 60 : 0.05) } END { print "---" }' >"$costs"
fi
results=$(pwd)/$dir/test-results.xml
rm -f "$results"
status=0
ctest --test-dir "$testdir" --output-on-failure -j "$jobs" --timeout 600 --output-junit "$results" "${selection[@]}" ||
  status=$?
python3 scripts/skipped-tests.py "$results" || status=1
exit "$status"

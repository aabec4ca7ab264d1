#!/usr/bin/env bash
# The full real-code check of adding properties, events, descendants and
# delegates: 120 Free Pascal units that compile before the edit are edited
# and compiled again, and ppudump is asked for the new members' visibility
# (the suite runs the same check on 30 units). Prints the counts.
#   scripts/property-corpus.sh [UNITS]   (default 120; uses build/)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j "${JOBS:-3}" --target editing_tests
QOR_PROPERTY_SAMPLE="${1:-120}" build/tests/editing/editing_tests \
  --gtest_filter='PascalPropertiesFpcTest.*'

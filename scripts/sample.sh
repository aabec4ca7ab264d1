#!/usr/bin/env bash
# Builds Qor and runs the string scanner over the bundled sample units.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

if [ -x build/strscan/QorStrScan ]; then
  build/strscan/QorStrScan samples/*.pas
else
  echo "QorStrScan is not built yet. Built so far:"
  find build -maxdepth 3 \( -name '*.a' -o -name '*.so' -o -name '*_tests' \) -type f -printf '  %P\n' | sort
fi

#!/usr/bin/env bash
# Builds Qor and runs the string scanner over the bundled sample units.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

# QorStrScan reads the resource-string wizard's settings from the registry
# store; write the defaults first (this replaces that one key's values).
build/platform/qorreg import samples/ResStrWizard.reg
build/strscan/QorStrScan samples/*.pas

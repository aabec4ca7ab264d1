#!/usr/bin/env bash
# Builds Qor and runs the "Add Method" demo: the simulated IDE opens the
# bundled sample unit samples/Greeting.pas, adds two methods to its class
# through the method dialog, and prints the edited unit. The file itself is
# not changed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

build/qorhost/qorhost samples/AddMethod.steps

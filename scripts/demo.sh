#!/usr/bin/env bash
# Builds Qor and runs the "Add Method" demo: the simulated IDE opens a copy
# of the bundled sample unit samples/Greeting.pas, shows the explorer, adds
# two methods to its class through the method dialog (the steps of
# samples/AddMethod.steps), and prints the explorer's tree and members list
# before and after, then the edited unit. samples/ is not changed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp samples/Greeting.pas "$work/"
mkdir "$work/home"
{ echo "folder $work"; cat samples/AddMethod.steps; } >"$work/steps.txt"
# The add-in's settings of this run stay in the temporary folder: the demo
# starts from the defaults and leaves the user's own settings alone.
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  build/qorhost/qorhost "$work/steps.txt"

#!/usr/bin/env python3
"""Lists the tests that a ctest run skipped, with their reasons.

    scripts/skipped-tests.py RESULTS.xml

RESULTS.xml is the JUnit file of `ctest --output-junit`. Prints one line per
skipped test, "name: reason" (the lines GoogleTest printed after "Skipped").
Exits 1 when a test skipped and the environment variable CI is set: in CI
every tool and data folder the tests read is installed, so a skip means a
check disappeared.
"""
import os
import sys
import xml.etree.ElementTree as ET


def reason(output):
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            text = []
            for rest in lines[i + 1:]:
                if rest.startswith("[  SKIPPED ]") or rest.startswith("[       OK ]"):
                    break
                if rest.strip():
                    text.append(rest.strip())
            return " ".join(text) or "(no reason given)"
    return "(no reason given)"


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        root = ET.parse(sys.argv[1]).getroot()
    except (OSError, ET.ParseError) as error:
        print(f"cannot read the test results {sys.argv[1]}: {error}", file=sys.stderr)
        return 2
    skipped = []
    for case in root.iter("testcase"):
        if case.get("status") == "notrun" or case.find("skipped") is not None:
            out = case.find("system-out")
            skipped.append((case.get("name"), reason(out.text if out is not None and out.text else "")))
    if not skipped:
        return 0
    print(f"{len(skipped)} test(s) skipped:")
    for name, why in skipped:
        print(f"  {name}: {why}")
    if os.environ.get("CI"):
        print("CI is set: every test must run here, none may skip.", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

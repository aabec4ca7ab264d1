#!/usr/bin/env python3
"""Counts the member functions each class declares in the headers of a folder.

Usage: scripts/member-counts.py [--min N] [folder ...]   (default: editing)

A member function is a prototype or inline definition inside the class body,
as universal-ctags reads it, each overload, constructor, destructor and
deleted function once. Prints "count class header" for every class with at
least N (default 1) members, largest first.
"""
import argparse
import json
import pathlib
import re
import subprocess
import sys
from collections import Counter


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--min", type=int, default=1)
    parser.add_argument("folders", nargs="*", default=["editing"])
    args = parser.parse_args()
    headers = sorted(str(p) for f in args.folders for p in pathlib.Path(f).rglob("*.h"))
    if not headers:
        print("no headers", file=sys.stderr)
        return 1
    out = subprocess.run(
        ["ctags", "--c++-kinds=+p", "--fields=+sKZ", "--extras=-q", "--language-force=c++",
         "--output-format=json", "-f", "-", *headers],
        check=True, capture_output=True, text=True).stdout
    counts: Counter = Counter()
    where = {}
    destructors = set()
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("kind") not in ("function", "prototype"):
            continue
        if tag.get("scopeKind") not in ("class", "struct"):
            continue
        cls = tag["scope"].split("::")[-1]
        counts[cls] += 1
        where.setdefault(cls, tag["path"])
        if tag["name"].startswith("~"):
            destructors.add(cls)
    # ctags drops a destructor declared "override"; count it from the text.
    for cls, path in where.items():
        if cls not in destructors and re.search(r"~" + cls + r"\s*\(", pathlib.Path(path).read_text()):
            counts[cls] += 1
    for cls, n in sorted(counts.items(), key=lambda kv: (-kv[1], kv[0])):
        if n >= args.min:
            print(f"{n:4d} {cls} {where[cls]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

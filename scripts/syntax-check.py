#!/usr/bin/env python3
"""Compiles every file of a configured build folder once for its diagnostics.

    scripts/syntax-check.py BUILD_DIR [JOBS]

Reads BUILD_DIR/compile_commands.json and runs each compile command with
-fsyntax-only (no object file, nothing linked), JOBS at a time (default: the
processors this process may run on). The compiler's messages are printed per
file; exits 1 when any file failed (with warnings as errors, a warning fails
it), 2 on a wrong command line or a missing compilation database. A source
that the build generates (the embedded data files) is made first with the
build tool, and the precompiled headers the other files include are
compiled first from their own commands.
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys


def compiler_command(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    # A launcher (ccache through env) stands before the compiler: drop it.
    while args and (os.path.basename(args[0]) in ("env", "ccache") or "=" in args[0]):
        args = args[1:]
    return args


def syntax_command(entry):
    args = compiler_command(entry)
    out = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD"):
            continue
        out.append(arg)
    return out + ["-fsyntax-only"]


def is_pch(entry):
    return entry["file"].endswith(("cmake_pch.hxx.cxx", "cmake_pch.hxx.cpp"))


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) == 3 else len(os.sched_getaffinity(0))
    try:
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError) as error:
        print(f"cannot read the compilation database of {build}: {error}", file=sys.stderr)
        return 2
    generated = sorted({e["file"] for e in entries if not os.path.exists(e["file"])})
    if generated:
        made = subprocess.run(["cmake", "--build", build, "--target"] +
                              [os.path.relpath(g, build) for g in generated])
        if made.returncode != 0:
            return 1

    def run(entry, command):
        done = subprocess.run(command, cwd=entry["directory"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, errors="replace")
        return entry["file"], done.returncode, done.stdout

    def check(entry):
        return run(entry, syntax_command(entry))

    def precompile(entry):
        return run(entry, compiler_command(entry))

    headers = [e for e in entries if is_pch(e)]
    entries = [e for e in entries if not is_pch(e)]

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        # The precompiled headers first: the other files include them.
        for name, code, output in pool.map(precompile, headers):
            if output:
                sys.stdout.write(output)
            if code != 0:
                print(f"failed: {name}", file=sys.stderr)
                return 1
        for name, code, output in pool.map(check, entries):
            if output:
                sys.stdout.write(output)
            if code != 0:
                failed += 1
                print(f"failed: {name}", file=sys.stderr)
    print(f"{len(entries)} files checked, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

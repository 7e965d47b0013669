#!/usr/bin/env python3
"""googletest, a real CMake project from Debian (/usr/src/googletest), built
once under bear and once or more under libzul_env with tracing on, from
folders configured the same way:

  - the sources and objects of the compiler rows equal bear's entries;
  - every object has a target row and every archive relates to its objects;
  - strace -f -e trace=execve counts as many compiler starts as there are
    compiler rows (the first traced build runs under strace);
  - repeated builds give the same row counts, and every database passes
    PRAGMA integrity_check.

  gtest_vs_bear.py --library LIB --schema SQL --work DIR [--full] [--jobs N]

The default form (the one CI runs) builds gtest's library alone, without
optimisation, with -j2, and traces it once; --full builds the whole tree with
its own tests, optimised, with -j8, traced three times. --jobs changes the
make -j count of either form.
"""

import json
import os
import re
import sys

from trace_checks import COMPILER_DRIVERS, Checks, Trace, arguments, check_build_folder, make_database, run, traced_env

SOURCE = "/usr/src/googletest"


def configure(folder, full):
    # The short form compiles without optimisation: the same commands, in a
    # fraction of the time.
    options = ["-DCMAKE_BUILD_TYPE=Release", "-Dgtest_build_tests=ON", "-Dgmock_build_tests=ON"] if full else []
    run(["cmake", "-S", SOURCE, "-B", folder, "-G", "Unix Makefiles"] + options)


def bear_entries(folder, database):
    with open(database) as text:
        entries = json.load(text)
    def place(path):
        return os.path.normpath(path).replace(folder, "<build>")
    return {(place(e["file"]), place(os.path.join(e["directory"], e["output"]))) for e in entries}


def compiler_starts(log):
    """Successful execve calls of a compiler driver in an strace -f log; a
    call that another process interrupted is split into an "unfinished" line
    and a "resumed" line of the same process."""
    starts = 0
    pending = {}
    call = re.compile(r'^(\d+) +execve\("([^"]*)", ')
    with open(log) as text:
        for line in text:
            line = line.rstrip()
            m = call.match(line)
            if m and line.endswith("<unfinished ...>"):
                pending[m.group(1)] = m.group(2)
                continue
            if m:
                path = m.group(2) if re.search(r"\)\s+= 0$", line) else None
            else:
                resumed = re.match(r"^(\d+) +<\.\.\. execve resumed>.*\)\s+= (-?\d+)", line)
                if not resumed:
                    continue
                path = pending.pop(resumed.group(1), None) if resumed.group(2) == "0" else None
            if path is not None and os.path.basename(path) in COMPILER_DRIVERS:
                starts += 1
    return starts


def main():
    def options(parser):
        parser.add_argument("--full", action="store_true")
        parser.add_argument("--jobs")
    args = arguments(options)
    jobs, repeats = ("8", 3) if args.full else ("2", 1)
    jobs = args.jobs or jobs
    targets = [] if args.full else ["gtest"]
    checks = Checks()

    print(f"== googletest under bear, make -j{jobs} {' '.join(targets) or '(all)'}")
    bear_folder = os.path.join(args.work, "bear")
    configure(bear_folder, args.full)
    run(["bear", "--output", "cc.json", "--", "make", "-j" + jobs] + targets, cwd=bear_folder)
    expected = bear_entries(bear_folder, os.path.join(bear_folder, "cc.json"))

    counts = []
    for n in range(1, repeats + 1):
        print(f"== googletest under libzul_env, run {n}")
        folder = os.path.join(args.work, f"traced{n}")
        configure(folder, args.full)
        database = os.path.join(args.work, f"trace{n}.db")
        make_database(database, args.schema)
        command = ["make", "-j" + jobs] + targets
        log = os.path.join(args.work, "execve.log")
        if n == 1:
            command = ["strace", "-f", "-qq", "-e", "trace=execve", "-o", log] + command
        run(command, cwd=folder, env=traced_env(args.library, database))
        trace = Trace(database)
        compiled = {(s.replace(folder, "<build>"), o.replace(folder, "<build>")) for s, o in trace.compiled()}
        checks.equal(f"run {n}: sources and objects of the compiler rows equal bear's {len(expected)} entries",
                     compiled, expected)
        check_build_folder(checks, trace, folder, f"run {n}")
        if n == 1:
            checks.equal("run 1: compiler starts counted by strace equal the compiler rows",
                         compiler_starts(log), len(trace.compiler_commands()))
        checks.equal(f"run {n}: integrity", trace.integrity(), "ok")
        checks.equal(f"run {n}: every command has its run time",
                     [c for _, c, t in trace.commands() if t < 0], [])
        counts.append(trace.counts())
        print("  rows " + " ".join(f"{t}={c}" for t, c in sorted(counts[-1].items()) if c))
    # Run 1 runs under strace, which the trace then holds as one more tool;
    # it is compared without the tool table, the later runs whole.
    def without_tools(table_counts):
        return {t: c for t, c in table_counts.items() if t != "tool_file_table"}
    for n in range(2, repeats + 1):
        checks.equal(f"run {n}: row counts equal run 1's, its tools aside",
                     without_tools(counts[n - 1]), without_tools(counts[0]))
        if n > 2:
            checks.equal(f"run {n}: row counts equal run 2's", counts[n - 1], counts[1])
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())

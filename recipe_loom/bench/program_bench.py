#!/usr/bin/env python3
"""recipe_loom -n beside GNU make -n on generated projects.

  (a) a recursive project: a top Makefile running $(MAKE) -C for N folders
      of 100 empty .c files each, every folder with wildcard, patsubst and
      foreach and a pattern rule (N = 25 and 50);
  (b) a chain of N targets, each the prerequisite of the one before
      (N = 2,500 and 5,000).

For each: the median wall time of the runs, the peak memory of the largest
process (GNU time's maximum resident set), the ratio to make -n, and the
number of processes started (execve calls counted by strace -f -c). The two
sizes of each project show how time and memory grow.

  program_bench.py --recipe-loom BIN [--runs 5] [--work DIR]
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def recursive_project(root, folders, files=100):
    os.makedirs(root)
    names = [f"d{i:02d}" for i in range(folders)]
    with open(os.path.join(root, "Makefile"), "w") as top:
        top.write(f"SUBDIRS = {' '.join(names)}\n"
                  "all:\n\t$(foreach d,$(SUBDIRS),$(MAKE) -C $(d) all &&) true\n.PHONY: all\n")
    for name in names:
        folder = os.path.join(root, name)
        os.makedirs(folder)
        for i in range(files):
            open(os.path.join(folder, f"f{i:03d}.c"), "w").close()
        with open(os.path.join(folder, "Makefile"), "w") as makefile:
            makefile.write("SRCS := $(wildcard *.c)\nOBJS := $(patsubst %.c,obj/%.o,$(SRCS))\n"
                           "FLAGS := $(foreach f,O2 g Wall,-$(f))\n"
                           "all: lib.a\nlib.a: $(OBJS)\n\tar rcs $@ $^\n"
                           "obj/%.o: %.c\n\t$(CC) $(FLAGS) -c $< -o $@\n")


def chain_project(root, length):
    os.makedirs(root)
    with open(os.path.join(root, "Makefile"), "w") as makefile:
        for i in range(length - 1):
            makefile.write(f"t{i}: t{i + 1}\n\t@echo making t{i}\n")
        makefile.write(f"t{length - 1}:\n\t@echo making t{length - 1}\n")


def timed(argv, cwd):
    """Wall seconds and peak resident kilobytes of one run."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        started = time.perf_counter()
        result = subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%M"] + argv, cwd=cwd,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True)
        wall = time.perf_counter() - started
        if result.returncode != 0:
            raise SystemExit(f"{' '.join(argv)} failed in {cwd}: {result.stderr[-2000:]}")
        return wall, int(report.read().split()[-1])


def processes(argv, cwd):
    """The number of execve calls of the run and its children."""
    result = subprocess.run(["strace", "-f", "-c", "-e", "trace=execve"] + argv, cwd=cwd,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    match = re.search(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)(?:\s+\d+)?\s+execve\s*$", result.stderr, re.M)
    return int(match.group(1)) if match else -1


def measure(argv, cwd, runs):
    samples = [timed(argv, cwd) for _ in range(runs)]
    return statistics.median(s[0] for s in samples), max(s[1] for s in samples), processes(argv, cwd)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--recipe-loom", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work")
    args = parser.parse_args()
    loom = os.path.abspath(args.recipe_loom)
    work = args.work or tempfile.mkdtemp(prefix="recipe_loom_bench.")
    shutil.rmtree(work, ignore_errors=True)
    logs = os.path.join(work, "logs")
    os.makedirs(os.path.join(logs, "module_log"))
    cases = [("recursive", 25, recursive_project), ("recursive", 50, recursive_project),
             ("chain", 2500, chain_project), ("chain", 5000, chain_project)]
    print(f"{'project':<22}{'make -n s':>10}{'loom -n s':>10}{'ratio':>7}{'make MiB':>10}{'loom MiB':>10}"
          f"{'make procs':>11}{'loom procs':>11}")
    rows = {}
    for kind, size, build in cases:
        root = os.path.join(work, f"{kind}{size}")
        build(root, size)
        make = measure(["make", "-n"], root, args.runs)
        loom_run = measure([loom, "-n", "--log-level", "ERROR", "--log-dir", logs], root, args.runs)
        rows[(kind, size)] = (make, loom_run)
        label = f"{kind} {size}" + (" folders" if kind == "recursive" else " targets")
        print(f"{label:<22}{make[0]:>10.3f}{loom_run[0]:>10.3f}{loom_run[0] / make[0]:>7.2f}"
              f"{make[1] / 1024:>10.1f}{loom_run[1] / 1024:>10.1f}{make[2]:>11}{loom_run[2]:>11}")
    for kind, small, large in (("recursive", 25, 50), ("chain", 2500, 5000)):
        (m_small, l_small), (m_large, l_large) = rows[(kind, small)], rows[(kind, large)]
        print(f"{kind}: doubling the size multiplies recipe_loom's time by {l_large[0] / l_small[0]:.2f} "
              f"and its peak memory by {l_large[1] / l_small[1]:.2f} (make: {m_large[0] / m_small[0]:.2f}, "
              f"{m_large[1] / m_small[1]:.2f})")
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

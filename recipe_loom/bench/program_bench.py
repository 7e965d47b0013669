#!/usr/bin/env python3
"""recipe_loom's dry run (-n --dump-json) beside GNU make -n.

Generated projects, each at two sizes so that the growth per doubling shows:

  recursive   a top Makefile running $(MAKE) -C for N folders of 100 empty
              .c files each, every folder with wildcard, patsubst and
              foreach and a pattern rule (N = 25 and 50 folders)
  chain       N targets, each the prerequisite of the one before, with one
              '@:' line each (N = 2,500 and 5,000 targets)

and the real trees of tests/real_tree/compare_trees.py (its BENCH_TREES:
the hand-written recursive tree, binutils' zlib, libiberty and gprofng, the
out-of-tree kernel module and one folder of the kernel; --trees picks some),
each run with the arguments that script gives make (-C, -k, M=, goals).

Each run starts on a fresh copy of the laid-out tree, so every run sees the
same files (the kernel's folder runs in the laid-out tree itself: see
Project). The commands of a project run round by round, one run of each
in turn, so that a drift of the machine's speed falls on all of them
alike. For each project: the median wall time of the runs, the peak
resident memory (GNU time's maximum, which takes in sub-makes), the ratios
to make -n, the number of processes started (execve calls counted by
strace -f) and the exit statuses (the dry runs of gprofng and of the
kernel module stop: make -n ends with 2 there, recipe_loom with 255). --save-json DIR keeps
the JSON files of the last dry run of each project below DIR/<project>, for
a byte-for-byte comparison of two builds (diff -r). Beside make -n stands
make -n SHELL=/bin/bash (--no-bash-peer leaves it out): recipe_loom starts
every line through bash, make through the makefile's shell, /bin/sh (dash)
unless the makefile names another, which starts in a fraction of bash's
time; the second ratio sets recipe_loom beside make starting the same shell.

  program_bench.py --recipe-loom BIN [--runs 3] [--work DIR] [--save-json DIR]
                   [--projects NAME ...] [--trees NAME ...] [--no-processes]
                   [--log-level LEVEL] [--no-bash-peer]
"""

import argparse
import importlib.util
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def load_real_trees():
    path = os.path.join(HERE, "..", "tests", "real_tree", "compare_trees.py")
    spec = importlib.util.spec_from_file_location("compare_trees", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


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
    return root


def chain_project(root, length):
    os.makedirs(root)
    with open(os.path.join(root, "Makefile"), "w") as makefile:
        for i in range(length - 1):
            makefile.write(f"t{i}: t{i + 1}\n\t@:\n")
        makefile.write(f"t{length - 1}:\n\t@:\n")
    return root


def timed(argv, cwd):
    """Wall seconds, peak resident kilobytes and exit status of one run."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        started = time.perf_counter()
        result = subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%M"] + argv, cwd=cwd,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, errors="replace")
        wall = time.perf_counter() - started
        return wall, int(report.read().split()[-1]), result.returncode


def processes(argv, cwd):
    """The number of execve calls of the run and its children."""
    result = subprocess.run(["strace", "-f", "-c", "-e", "trace=execve"] + argv, cwd=cwd,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    match = re.search(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)(?:\s+\d+)?\s+execve\s*$", result.stderr, re.M)
    return int(match.group(1)) if match else -1


class Project:
    """A laid-out tree (pristine) and the arguments make gets for it, which
    name the pristine tree's own path where they name a folder in it. A
    project run in place is not copied: the kernel's tools record their
    absolute paths in what they generate, so that in a copy make -n really
    rebuilds objtool first (both dry runs leave the tree as they found it,
    which compare_trees.py checks)."""

    def __init__(self, name, pristine, args, in_place=False):
        self.name, self.pristine, self.args, self.in_place = name, pristine, args, in_place

    def args_for(self, copy):
        return [arg.replace(self.pristine, copy) for arg in self.args]


def fresh_copy(project, run_root):
    if project.in_place:
        return project.pristine
    shutil.rmtree(run_root, ignore_errors=True)
    shutil.copytree(project.pristine, run_root, symlinks=True)
    return run_root


def measure(project, argv_ofs, run_root, runs, count_processes):
    """Runs each command of argv_ofs runs times, round by round (one run of
    each, in turn, then the next round), so that a drift of the machine's
    speed during the measurement falls on every command alike. For each
    command: the median wall time, the highest peak memory, the number of
    processes (-1 unless counted) and the exit statuses."""
    samples = [[] for _ in argv_ofs]
    for _ in range(runs):
        for index, argv_of in enumerate(argv_ofs):
            cwd = fresh_copy(project, run_root)
            samples[index].append(timed(argv_of(cwd), cwd))
    results = []
    for index, argv_of in enumerate(argv_ofs):
        procs = -1
        if count_processes[index]:
            cwd = fresh_copy(project, run_root)
            procs = processes(argv_of(cwd), cwd)
        results.append((statistics.median(s[0] for s in samples[index]), max(s[1] for s in samples[index]), procs,
                        "/".join(sorted({str(s[2]) for s in samples[index]}))))
    return results


def lay_out(work, real_trees, names, tree_names):
    """The projects, laid out once below work/pristine (kept between runs of
    the benchmark when --work is given)."""
    projects = []
    generated = {"recursive25": (recursive_project, 25), "recursive50": (recursive_project, 50),
                 "chain2500": (chain_project, 2500), "chain5000": (chain_project, 5000)}
    for name in names:
        build, size = generated[name]
        root = os.path.join(work, "pristine", name)
        if not os.path.isdir(root):
            build(root + ".tmp", size)
            os.rename(root + ".tmp", root)
        projects.append(Project(name, root, []))
    for name in tree_names:
        root = os.path.join(work, "pristine", "tree-" + name)
        marker = os.path.join(work, "pristine", "tree-" + name + ".layout.json")
        if not os.path.isfile(marker):
            shutil.rmtree(root, ignore_errors=True)
            os.makedirs(root)
            print(f"laying out the real tree {name}", flush=True)
            layout = real_trees.lay_out(name, root, os.path.join(root, "cache"))
            with open(marker, "w") as handle:
                json.dump({"root": layout.root, "args": layout.make_args(layout.root)}, handle)
        with open(marker) as handle:
            laid_out = json.load(handle)
        projects.append(Project("tree-" + name, laid_out["root"], laid_out["args"], in_place=name == "kernel-lib"))
    return projects


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--recipe-loom", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work")
    parser.add_argument("--save-json")
    parser.add_argument("--projects", nargs="*", default=["recursive25", "recursive50", "chain2500", "chain5000"])
    parser.add_argument("--trees", nargs="*")
    parser.add_argument("--no-processes", action="store_true")
    parser.add_argument("--log-level", help="recipe_loom's --log-level (its own default, INFO, when not given)")
    parser.add_argument("--no-bash-peer", action="store_true",
                        help="leave out make -n SHELL=/bin/bash, the peer that starts the same shell as recipe_loom")
    args = parser.parse_args()
    loom = os.path.abspath(args.recipe_loom)
    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="recipe_loom_bench."))
    os.makedirs(work, exist_ok=True)
    real_trees = load_real_trees()
    trees = args.trees if args.trees is not None else list(getattr(real_trees, "BENCH_TREES",
                                                                    ["recursive", "zlib", "libiberty"]))
    projects = lay_out(work, real_trees, args.projects, trees)
    run_root = os.path.join(work, "run")
    logs = os.path.join(work, "logs")
    json_dir = os.path.join(work, "json")

    def loom_argv(project, cwd):
        shutil.rmtree(json_dir, ignore_errors=True)
        shutil.rmtree(logs, ignore_errors=True)
        os.makedirs(os.path.join(logs, "module_log"))
        level = ["--log-level", args.log_level] if args.log_level else []
        return [loom, "-n", "--dump-json", "--dump-json-dir", json_dir, "--source-dir", cwd,
                "--log-dir", logs] + level + project.args_for(cwd)

    print(f"{'project':<20}{'make -n s':>10}{'loom -n s':>10}{'time x':>8}{'make MiB':>10}{'loom MiB':>10}"
          f"{'mem x':>7}{'make procs':>11}{'loom procs':>11}{'status':>8}{'bash make s':>12}{'x bash':>8}",
          flush=True)
    rows = {}
    for project in projects:
        commands = [lambda cwd: ["make", "-n"] + project.args_for(cwd), lambda cwd: loom_argv(project, cwd)]
        counted = [not args.no_processes, not args.no_processes]
        # recipe_loom runs every line through bash, make through the
        # makefile's SHELL (/bin/sh, dash here, unless the makefile says
        # otherwise): make with bash as its shell sets the two apart.
        if not args.no_bash_peer:
            commands.append(lambda cwd: ["make", "-n", "SHELL=/bin/bash"] + project.args_for(cwd))
            counted.append(False)
        results = measure(project, commands, run_root, args.runs, counted)
        make, loom_run = results[0], results[1]
        # The JSON folder holds recipe_loom's last run (make writes none).
        if args.save_json:
            keep = os.path.join(os.path.abspath(args.save_json), project.name)
            shutil.rmtree(keep, ignore_errors=True)
            shutil.copytree(json_dir, keep)
        rows[project.name] = (make, loom_run)
        bash_peer = ""
        if not args.no_bash_peer:
            with_bash = results[2]
            bash_peer = f"{with_bash[0]:>12.3f}{loom_run[0] / with_bash[0]:>8.2f}"
        print(f"{project.name:<20}{make[0]:>10.3f}{loom_run[0]:>10.3f}{loom_run[0] / make[0]:>8.2f}"
              f"{make[1] / 1024:>10.1f}{loom_run[1] / 1024:>10.1f}{loom_run[1] / make[1]:>7.2f}"
              f"{make[2]:>11}{loom_run[2]:>11}{make[3] + ' ' + loom_run[3]:>8}{bash_peer}", flush=True)
    for kind, small, large, unit in (("recursive", 25, 50, "folders"), ("chain", 2500, 5000, "targets")):
        if f"{kind}{small}" not in rows or f"{kind}{large}" not in rows:
            continue
        (m_small, l_small), (m_large, l_large) = rows[f"{kind}{small}"], rows[f"{kind}{large}"]
        print(f"{kind}: doubling the {unit} multiplies recipe_loom's time by {l_large[0] / l_small[0]:.2f} "
              f"and its peak memory by {l_large[1] / l_small[1]:.2f} (make -n: {m_large[0] / m_small[0]:.2f}, "
              f"{m_large[1] / m_small[1]:.2f})")
    shutil.rmtree(run_root, ignore_errors=True)
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Real build trees read by recipe_loom beside GNU make and bear.

For each tree: it is laid out (and configured) once and copied; in the first
copy GNU make lists its recipe lines ("make -n") and bear records the
compilations of a real "bear -- make"; in the second copy recipe_loom runs
as a dry run with --dump-json. Checked:

  - every compile line of "make -n" is the "command" of a recipe line in
    the JSON files (lines that start a sub-make aside);
  - every source file in bear's compile_commands.json is in a
    "SourceFiles" list;
  - the dry run created no object file;
  - a recursive tree yields one JSON file per makefile.

Trees:
  recursive   a hand-written tree: a top Makefile running $(MAKE) -C for
              its folders, pattern rules, wildcard, patsubst and foreach
  zlib        the zlib folder of binutils-source, configured by its own
              generated configure
  libiberty   the libiberty folder of binutils-source (full form only)

  compare_trees.py --recipe-loom BIN --work DIR [--full] [TREE ...]
"""

import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import time

BINUTILS_TOP_FILES = ["config.guess", "config.sub", "install-sh", "ltmain.sh", "missing", "compile", "depcomp",
                      "ar-lib", "mkinstalldirs", "move-if-change", "symlink-tree", "config", "include",
                      "config-ml.in", "libtool.m4", "ltoptions.m4", "ltsugar.m4", "ltversion.m4", "lt~obsolete.m4"]


def run(argv, cwd, env=None, quiet=True):
    result = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, errors="replace")
    if result.returncode != 0:
        raise SystemExit(f"{' '.join(argv)} failed in {cwd} ({result.returncode}):\n{result.stdout[-4000:]}")
    return result.stdout


def recursive_tree(root):
    """The hand-written recursive project; its build folder is root."""
    os.makedirs(root)
    parts = {"lib": ["alpha", "beta", "gamma"], "app": ["main", "cli"], "tools/gen": ["gen"]}
    with open(os.path.join(root, "Makefile"), "w") as top:
        top.write("SUBDIRS = " + " ".join(parts) + "\n"
                  "CFLAGS = -O2 -DTOP_LEVEL=1\nexport CFLAGS\n"
                  "all:\n\t$(foreach d,$(SUBDIRS),$(MAKE) -C $(d) all &&) true\n"
                  ".PHONY: all\n")
    for folder, names in parts.items():
        path = os.path.join(root, folder)
        os.makedirs(os.path.join(path, "include"))
        for name in names:
            with open(os.path.join(path, name + ".c"), "w") as source:
                source.write(f'#include "{folder.replace("/", "_")}.h"\nint {name}_value(void) {{ return 1; }}\n')
        with open(os.path.join(path, "include", folder.replace("/", "_") + ".h"), "w") as header:
            header.write("#define PART 1\n")
        with open(os.path.join(path, "Makefile"), "w") as makefile:
            makefile.write("SRCS := $(wildcard *.c)\nOBJS := $(patsubst %.c,obj/%.o,$(SRCS))\n"
                           "INCLUDES := $(foreach d,include,-I$(d))\n"
                           "all: lib.a\nlib.a: $(OBJS)\n\tar rcs $@ $^\n"
                           "obj/%.o: %.c | obj\n\t$(CC) $(CFLAGS) $(INCLUDES) -DPART_NAME=$(notdir $(CURDIR)) -c $< -o $@\n"
                           "obj:\n\tmkdir -p obj\n")
    return root, len(parts) + 1


def binutils_tree(work, folder):
    """The folder of binutils-source with the top files its configure uses,
    configured in work/<folder>-build; returns the build folder."""
    tarballs = glob.glob("/usr/src/binutils/binutils-*.tar.*")
    if not tarballs:
        raise SystemExit("binutils-source is not installed")
    top = os.path.basename(tarballs[0]).split(".tar.")[0]
    members = [f"{top}/{folder}"] + [f"{top}/{m}" for m in BINUTILS_TOP_FILES]
    listing = set(run(["tar", "-tf", tarballs[0]], work).split())
    members = [m for m in members if m in listing or m + "/" in listing]
    run(["tar", "-xf", tarballs[0], "-C", work] + members, work)
    build = os.path.join(work, folder + "-build")
    os.makedirs(build)
    started = time.time()
    run([os.path.join("..", top, folder, "configure"), "--disable-dependency-tracking"], build)
    print(f"  configured {folder} in {time.time() - started:.0f} s")
    return build, None


COMPILERS = ("gcc", "cc", "g++", "c++", "clang", "clang++")


def is_compile(command):
    """A simple command that starts a C or C++ compiler with -c."""
    words = command.split()
    while words and words[0] in ("then", "else", "elif", "do", "if", "{", "(", "\\"):
        words.pop(0)
    if not words or "-c" not in words:
        return False
    program = os.path.basename(words[0])
    return program in COMPILERS or program.endswith(tuple("-" + c for c in COMPILERS))


def compile_lines(make_n_output):
    """The recipe lines of make -n (continued lines joined) holding a
    compilation, blanks folded."""
    logical, pending = [], ""
    for physical in make_n_output.splitlines():
        pending += physical
        if physical.endswith("\\"):
            pending += " "
            continue
        logical.append(pending)
        pending = ""
    lines = []
    for line in logical + ([pending] if pending else []):
        commands = re.split(r";|&&|\|\|", line)
        if any(is_compile(command) for command in commands):
            lines.append(" ".join(line.split()))
    return lines


def json_files(folder):
    return sorted(glob.glob(os.path.join(folder, "**", "*.output.json"), recursive=True))


def check_tree(name, build_a, expected_files, recipe_loom, work):
    failures = []
    copy_root = os.path.dirname(build_a) if name != "recursive" else build_a
    copy_b = os.path.join(work, "b")
    shutil.copytree(copy_root, copy_b, symlinks=True)
    build_b = os.path.join(copy_b, os.path.relpath(build_a, copy_root)) if name != "recursive" else copy_b

    started = time.time()
    listed = compile_lines(run(["make", "-n"], build_a))
    make_n_time = time.time() - started
    run(["bear", "--output", os.path.join(work, "compile_commands.json"), "--", "make"], build_a)
    with open(os.path.join(work, "compile_commands.json")) as handle:
        bear_sources = sorted({os.path.normpath(os.path.join(e["directory"], e["file"])) for e in json.load(handle)})

    out = os.path.join(work, "json")
    logs = os.path.join(work, "logs")
    os.makedirs(os.path.join(logs, "module_log"))
    objects_before = {p for p in glob.glob(os.path.join(copy_b, "**", "*.o"), recursive=True)}
    started = time.time()
    outcome = run([recipe_loom, "-n", "--dump-json", "--dump-json-dir", out, "--source-dir", copy_b,
                   "--log-dir", logs, "-C", build_b], work)
    loom_time = time.time() - started
    if outcome != "The makefile is parsed successfully.":
        failures.append(f"outcome: {outcome!r}")
    objects_after = {p for p in glob.glob(os.path.join(copy_b, "**", "*.o"), recursive=True)}

    commands, sources = set(), set()
    files = json_files(out)
    for path in files:
        with open(path) as handle:
            data = json.load(handle)
        for record in data["Targets"]:
            for info in record["info"]:
                commands.add(" ".join(info["command"].split()).replace(copy_b, copy_root))
        sources.update(s["name"].replace(copy_b, copy_root) for s in data["SourceFiles"])

    missing_lines = [line for line in listed if line not in commands]
    missing_sources = [s for s in bear_sources if s not in sources]
    if not listed:
        failures.append("make -n listed no compile line")
    if missing_lines:
        failures.append(f"{len(missing_lines)} of {len(listed)} compile lines of make -n are no JSON command, "
                        f"first: {missing_lines[0]}")
    if missing_sources:
        failures.append(f"{len(missing_sources)} of {len(bear_sources)} sources of bear are not in SourceFiles: "
                        f"{missing_sources[:5]}")
    if objects_after - objects_before:
        failures.append(f"the dry run created {sorted(objects_after - objects_before)[:5]}")
    if expected_files is not None and len(files) != expected_files:
        failures.append(f"{len(files)} JSON files, expected one per makefile ({expected_files})")
    print(f"  {name}: {len(listed)} compile lines, {len(bear_sources)} sources from bear, {len(files)} JSON files; "
          f"make -n {make_n_time:.2f} s, recipe_loom -n {loom_time:.2f} s")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--recipe-loom", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--full", action="store_true")
    parser.add_argument("trees", nargs="*")
    args = parser.parse_args()
    trees = args.trees or (["recursive", "zlib", "libiberty"] if args.full else ["recursive", "zlib"])
    recipe_loom = os.path.abspath(args.recipe_loom)
    shutil.rmtree(args.work, ignore_errors=True)
    failed = 0
    for name in trees:
        work = os.path.join(os.path.abspath(args.work), name)
        os.makedirs(work)
        print(f"== {name}")
        if name == "recursive":
            build, expected = recursive_tree(os.path.join(work, "a"))
        else:
            source_work = os.path.join(work, "a")
            os.makedirs(source_work)
            build, expected = binutils_tree(source_work, name)
        failures = check_tree(name, build, expected, recipe_loom, work)
        for failure in failures:
            print(f"  FAIL {name}: {failure}")
        failed += bool(failures)
    print(f"{len(trees) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

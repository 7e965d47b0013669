#!/usr/bin/env python3
"""Real build trees read by recipe_loom beside GNU make and bear.

Each tree is laid out (and configured) once and copied once. In the laid-out
tree GNU make lists its recipe lines ("make -n") and then recipe_loom runs as
a dry run with --dump-json, with the same arguments; "bear -- make" records
the compilations of a real build in the copy. Checked, and printed as one
table per tree:

  - compile lines: the simple commands that start a C or C++ compiler with
    -c (also through libtool --mode=compile) in make -n's output, found
    among the simple commands of the JSON files' recipe lines, or missing;
    a compile command of the JSON that make -n does not list is extra;
  - sources: every source file in bear's compile_commands.json that make -n
    names (by its path below the tree, or by a file name no other source
    has) is in a "SourceFiles" list; the ones make -n does not reach, where
    its dry run stops, are counted apart;
  - leftovers: "find ROOTS -newer STAMP" after each dry run, new folders and
    changed files (a folder that existed keeps a newer time when a file was
    made and removed in it), for make -n and for recipe_loom;
  - the exit status: recipe_loom fails where make -n fails, with the
    failure's outcome line, and succeeds where it succeeds;
  - time and peak memory (/usr/bin/time) of both dry runs;
  - a recursive tree yields one JSON file per makefile.

Trees:
  recursive   a hand-written tree: a top Makefile running $(MAKE) -C for
              its folders, pattern rules, wildcard, patsubst and foreach
  zlib        the zlib folder of binutils-source, configured by its own
              generated configure
  gprofng     binutils-source's gprofng folder: recursive automake with
              libtool, SUBDIRS libcollector src gp-display-html doc, run
              with -k (its src folder needs bfd and opcodes libraries that
              this tree lacks, so make stops there with status 2); the
              short form builds two libtool modules of libcollector under
              bear, the full form the whole tree
  kbuild-module
              an out-of-tree kernel module of three .c files with a Kbuild
              file, built against Debian's prepared headers:
              make -C /usr/src/linux-headers-<ver> M=<folder> modules
              (make -n ends with 2 at modpost, which reads the
              modules.order that only a real build writes); the short
              form builds one object under bear, the full form the modules
  libiberty   the libiberty folder of binutils-source (full form only)
  kernel-lib  linux-source-6.1 configured with defconfig and prepared,
              walked for one folder: make lib/ (full form only; the
              configured tree is kept in --cache between runs)

  compare_trees.py --recipe-loom BIN --work DIR [--full] [--cache DIR] [TREE ...]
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
CI_TREES = ["recursive", "zlib", "gprofng", "kbuild-module"]
FULL_TREES = CI_TREES + ["libiberty", "kernel-lib"]
# The trees the benchmark (recipe_loom/bench/program_bench.py) sets beside
# make -n by default.
BENCH_TREES = ["recursive", "zlib", "libiberty", "gprofng", "kbuild-module", "kernel-lib"]
SUCCESS = "The makefile is parsed successfully."
FAILURE = "Failed to invoke the make interface. Except:err_return."
JOBS = str(min(4, os.cpu_count() or 1))


def run(argv, cwd, env=None):
    result = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, errors="replace")
    if result.returncode != 0:
        raise SystemExit(f"{' '.join(argv)} failed in {cwd} ({result.returncode}):\n{result.stdout[-4000:]}")
    return result.stdout


class Layout:
    """A laid-out tree: root is what is copied and searched for leftovers,
    make_args(root) the arguments make and recipe_loom get for the copy at
    root (a -C folder among them), other_roots the folders outside root
    that the build reads and must leave alone; bear_args(root, full) the
    arguments of the real build under bear in the short form and in the
    full one (by default make_args)."""

    def __init__(self, root, make_args, other_roots=(), expected_json=None, bear_args=None):
        self.root = root
        self.make_args = make_args
        self.other_roots = list(other_roots)
        self.expected_json = expected_json
        self.bear_args = bear_args or (lambda at, full: make_args(at))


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
    configure = [os.path.join("..", top, folder, "configure"), "--disable-dependency-tracking"]
    env = None
    if folder == "gprofng":
        # Its configure runs libcollector's: one cache file serves both, and
        # dash runs them in half of bash's time (the makefiles' SHELL).
        configure = ["/bin/dash"] + configure + ["--cache-file=config.cache"]
        env = dict(os.environ, CONFIG_SHELL="/bin/dash")
    run(configure, build, env)
    print(f"  configured {folder} in {time.time() - started:.0f} s")
    return build, None


KBUILD_MODULE = {
    "Kbuild": "obj-m := shiftmod.o\nshiftmod-y := core.o table.o\nobj-m += plain.o\n"
              "ccflags-y := -I$(src)/include -DSHIFT_LEVEL=2\n",
    "include/shift.h": "int shift_table_size(void);\n",
    "core.c": '#include <linux/module.h>\n#include "shift.h"\n'
              "static int __init shift_init(void) { return shift_table_size() > SHIFT_LEVEL ? 0 : -1; }\n"
              "static void __exit shift_exit(void) { }\nmodule_init(shift_init);\nmodule_exit(shift_exit);\n"
              'MODULE_LICENSE("GPL");\n',
    "table.c": '#include <linux/kernel.h>\n#include "shift.h"\nint shift_table_size(void) { return 4; }\n',
    "plain.c": '#include <linux/module.h>\nMODULE_LICENSE("GPL");\n',
}


def kernel_headers():
    """Debian's prepared headers of the newest installed amd64 kernel, with
    the common folder they include."""
    found = sorted(glob.glob("/usr/src/linux-headers-*-amd64"))
    if not found:
        raise SystemExit("linux-headers-amd64 is not installed")
    headers = found[-1]
    return headers, headers[:-len("-amd64")] + "-common"


def kbuild_module_tree(work):
    root = os.path.join(work, "module")
    for name, text in KBUILD_MODULE.items():
        os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
        with open(os.path.join(root, name), "w") as handle:
            handle.write(text)
    headers, common = kernel_headers()
    # The short form builds one object for bear, the full form the modules.
    return Layout(root, lambda at: ["-C", headers, f"M={at}", "modules"], other_roots=[headers, common],
                  bear_args=lambda at, full: ["-C", headers, f"M={at}"] + (["modules"] if full else ["table.o"]))


def kernel_tree(cache):
    """linux-source-6.1 unpacked, configured with defconfig and prepared
    (what make -n of one folder needs) once into cache."""
    tree = os.path.join(cache, "linux-source-6.1")
    marker = tree + ".prepared"
    if not os.path.isfile(marker):
        tarball = "/usr/src/linux-source-6.1.tar.xz"
        if not os.path.isfile(tarball):
            raise SystemExit("linux-source-6.1 is not installed")
        shutil.rmtree(tree, ignore_errors=True)
        os.makedirs(cache, exist_ok=True)
        started = time.time()
        run(["tar", "-xf", tarball, "-C", cache], cache)
        run(["make", "defconfig"], tree)
        run(["make", "-j", JOBS, "prepare"], tree)
        with open(marker, "w"):
            pass
        print(f"  configured and prepared the kernel in {time.time() - started:.0f} s")
    return tree


def lay_out(name, work, cache):
    """Lays out the tree below work (the kernel once into cache)."""
    if name == "recursive":
        root, expected = recursive_tree(os.path.join(work, "tree"))
        return Layout(root, lambda at: ["-C", at], expected_json=expected)
    if name in ("zlib", "libiberty", "gprofng"):
        root = os.path.join(work, "tree")
        os.makedirs(root)
        binutils_tree(root, name)
        if name != "gprofng":
            return Layout(root, lambda at: ["-C", os.path.join(at, name + "-build")])
        # The short form builds two of libcollector's libtool modules for bear.
        def make_args(at):
            return ["-k", "-C", os.path.join(at, "gprofng-build")]
        return Layout(root, make_args, bear_args=lambda at, full: make_args(at) + (
            ["-j", JOBS] if full else ["-C", "libcollector", "libgp-sync.la", "libgp-heap.la"]))
    if name == "kbuild-module":
        return kbuild_module_tree(work)
    if name == "kernel-lib":
        return Layout(kernel_tree(cache), lambda at: ["-C", at, "lib/"],
                      bear_args=lambda at, full: ["-j", JOBS, "-C", at, "lib/"])
    raise SystemExit(f"unknown tree {name}")


def lay_out_tree(name, root):
    """For the benchmark: lays out the tree below root and returns the
    folder make runs in."""
    layout = lay_out(name, root, os.path.join(root, "cache"))
    args = layout.make_args(layout.root)
    return args[args.index("-C") + 1]


# Compile lines.

COMPILER = re.compile(r"^(?:.*-)?(?:gcc|cc|g\+\+|c\+\+|clang|clang\+\+)(?:-[0-9.]+)?$")
LEADING_WORDS = ("then", "else", "elif", "do", "if", "{", "(", "!", "\\", "exec")


def simple_commands(text):
    """The simple commands of a shell text, split at unquoted ;, &, |,
    line ends and brackets, each with its blanks folded."""
    commands, current, quote, i = [], [], None, 0
    text = text.replace("\\\n", " ")
    while i < len(text):
        c = text[i]
        if quote:
            current.append(c)
            if c == quote:
                quote = None
            elif c == "\\" and quote == '"' and i + 1 < len(text):
                current.append(text[i + 1])
                i += 1
        elif c in "'\"":
            quote = c
            current.append(c)
        elif c == "\\" and i + 1 < len(text):
            current.append(c + text[i + 1])
            i += 1
        elif c in ";&|\n()":
            commands.append("".join(current))
            current = []
        else:
            current.append(c)
        i += 1
    commands.append("".join(current))
    return [" ".join(c.split()) for c in commands if c.strip()]


def is_compile(command):
    """A simple command that starts a C or C++ compiler with -c, or libtool
    in its compile mode."""
    words = command.lstrip("@+-").split()
    while words and words[0] in LEADING_WORDS:
        words.pop(0)
    if not words:
        return False
    if "--mode=compile" in words and any(os.path.basename(w) == "libtool" for w in words[:2]):
        return True
    return "-c" in words and bool(COMPILER.match(os.path.basename(words[0])))


def compile_commands(text):
    return [c.lstrip("@+-") for c in simple_commands(text) if is_compile(c)]


def names_file(text, name):
    """The text names the file as a word or at the end of a path."""
    return re.search(r"(?:^|[\s/'\"=])" + re.escape(name) + r"(?:$|[\s'\";)|])", text, re.M) is not None


def names_source(text, source, root, sources):
    """make -n's output names the source: by its path below the tree's
    root, or by its file name when no other source has that name."""
    name = os.path.basename(source)
    unique = sum(os.path.basename(other) == name for other in sources) == 1
    return names_file(text, os.path.relpath(source, root)) or (unique and names_file(text, name))


def json_files(folder):
    return sorted(glob.glob(os.path.join(folder, "**", "*.output.json"), recursive=True))


# The runs.

def timed(argv, cwd, work):
    """Runs argv under /usr/bin/time: (status, output, seconds, peak KiB of
    the largest process)."""
    measure = os.path.join(work, "time.txt")
    result = subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", measure] + argv, cwd=cwd,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            errors="replace")
    with open(measure) as handle:
        seconds, peak = handle.read().split()[-2:]
    return result.returncode, result.stdout, float(seconds), int(peak)


def walk_folders(roots):
    folders = set()
    for root in roots:
        for folder, _, _ in os.walk(root):
            folders.add(folder)
    return folders


def leftovers(roots, stamp, folders_before):
    """What find -newer lists after a run, without the folders that were
    there before it."""
    newer = []
    for root in roots:
        found = subprocess.run(["find", root, "-newer", stamp], stdout=subprocess.PIPE, text=True).stdout
        newer += [path for path in found.splitlines() if path not in folders_before]
    return sorted(newer)


def dry_run(argv, cwd, roots, work, tag):
    stamp = os.path.join(work, f"{tag}.stamp")
    folders = walk_folders(roots)
    with open(stamp, "w"):
        pass
    time.sleep(0.05)
    status, output, seconds, peak = timed(argv, cwd, work)
    return status, output, seconds, peak, leftovers(roots, stamp, folders)


def check_tree(name, layout, recipe_loom, work, full):
    failures = []
    root = layout.root
    copy = os.path.join(work, "copy")
    shutil.copytree(root, copy, symlinks=True)
    roots = [root] + layout.other_roots
    args = layout.make_args(root)

    make_status, make_output, make_time, make_peak, make_left = dry_run(["make", "-n"] + args, work, roots,
                                                                         work, "make")
    listed = compile_commands(make_output)

    out = os.path.join(work, "json")
    logs = os.path.join(work, "logs")
    os.makedirs(os.path.join(logs, "module_log"))
    loom_status, outcome, loom_time, loom_peak, loom_left = dry_run(
        [recipe_loom, "-n", "--dump-json", "--dump-json-dir", out, "--source-dir", root, "--log-dir", logs] + args,
        work, roots, work, "loom")

    bear_json = os.path.join(work, "compile_commands.json")
    started = time.time()
    subprocess.run(["bear", "--output", bear_json, "--", "make"] + layout.bear_args(copy, full),
                   cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    print(f"  bear -- make in {time.time() - started:.0f} s", flush=True)
    with open(bear_json) as handle:
        bear_sources = sorted({os.path.normpath(os.path.join(e["directory"], e["file"])).replace(copy, root)
                               for e in json.load(handle)})

    commands, sources = set(), set()
    files = json_files(out)
    for path in files:
        with open(path) as handle:
            data = json.load(handle)
        for record in data["Targets"]:
            for info in record["info"]:
                commands.update(compile_commands(info["command"]))
        sources.update(s["name"] for s in data["SourceFiles"])

    made = set(listed)
    missing_lines = sorted({line for line in listed if line not in commands})
    extra_lines = sorted(commands - made)
    unlisted = [s for s in bear_sources if s not in sources]
    missing_sources = [s for s in unlisted if names_source(make_output, s, root, bear_sources)]
    beyond = len(unlisted) - len(missing_sources)
    own_left = [p for p in loom_left if p not in make_left]

    if not listed:
        failures.append("make -n listed no compile line")
    if missing_lines:
        failures.append(f"{len(missing_lines)} of {len(made)} compile lines of make -n are no JSON command, "
                        f"first: {missing_lines[0]}")
    if extra_lines:
        failures.append(f"{len(extra_lines)} compile lines of the JSON are not in make -n, first: {extra_lines[0]}")
    if missing_sources:
        failures.append(f"{len(missing_sources)} of {len(bear_sources)} sources of bear are not in SourceFiles: "
                        f"{missing_sources[:5]}")
    if own_left:
        failures.append(f"the dry run left {len(own_left)} paths behind: {own_left[:5]}")
    # Under -k the notices of missing files come before the outcome line.
    outcome = outcome.splitlines()[-1] if outcome else ""
    if (loom_status == 0) != (make_status == 0) or outcome != (SUCCESS if loom_status == 0 else FAILURE):
        failures.append(f"exit status {loom_status} ({outcome!r}) where make -n ends with {make_status}")
    if layout.expected_json is not None and len(files) != layout.expected_json:
        failures.append(f"{len(files)} JSON files, expected one per makefile ({layout.expected_json})")

    dry = "make -n" + (" -k" if "-k" in args else "")
    print(f"  | {name} | {dry} | recipe_loom{dry[4:]} |\n  |---|---|---|\n"
          f"  | compile lines | {len(made)} | {len(made) - len(missing_lines)} found / {len(missing_lines)} missing / "
          f"{len(extra_lines)} extra |\n"
          f"  | sources | bear {len(bear_sources)} | {len(bear_sources) - len(unlisted)} listed / "
          f"{len(missing_sources)} missing / {beyond} beyond make -n |\n"
          f"  | leftovers (find -newer) | {len(make_left)} | {len(loom_left)} |\n"
          f"  | exit status | {make_status} | {loom_status} |\n"
          f"  | time / peak memory | {make_time:.2f} s / {make_peak / 1024:.1f} MiB | "
          f"{loom_time:.2f} s / {loom_peak / 1024:.1f} MiB |\n"
          f"  | JSON files | | {len(files)} |", flush=True)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--recipe-loom", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--full", action="store_true")
    parser.add_argument("--cache", help="where the kernel tree is kept configured between runs (default: in --work)")
    parser.add_argument("trees", nargs="*")
    args = parser.parse_args()
    trees = args.trees or (FULL_TREES if args.full else CI_TREES)
    recipe_loom = os.path.abspath(args.recipe_loom)
    shutil.rmtree(args.work, ignore_errors=True)
    cache = os.path.abspath(args.cache or os.path.join(args.work, "cache"))
    failed = 0
    for name in trees:
        work = os.path.join(os.path.abspath(args.work), name)
        os.makedirs(work)
        print(f"== {name}", flush=True)
        started = time.time()
        layout = lay_out(name, work, cache)
        print(f"  laid out in {time.time() - started:.0f} s", flush=True)
        failures = check_tree(name, layout, recipe_loom, work, args.full)
        for failure in failures:
            print(f"  FAIL {name}: {failure}")
        failed += bool(failures)
    print(f"{len(trees) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

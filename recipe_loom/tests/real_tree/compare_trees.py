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
    a compile command of the JSON that make -n does not list is extra
    (those of a sub-make that builds for real, as the kernel's tools build
    does under make -n too, are counted apart);
  - sources: every source file in bear's compile_commands.json that make -n
    names (by its path below the tree, or by a file name no other source
    has) is in a "SourceFiles" list; the ones make -n does not reach, where
    its dry run stops, are counted apart;
  - leftovers: "find ROOTS -newer STAMP" after each dry run, new folders and
    changed files (a folder that existed keeps a newer time when a file was
    made and removed in it), for make -n and for recipe_loom;
  - the exit status: recipe_loom fails where make -n fails, with an
    outcome line that names a cause GNU make's top level names, and
    succeeds where it succeeds;
  - time and peak memory (/usr/bin/time) of both dry runs;
  - a recursive tree yields one JSON file per makefile.

Where make -n itself writes into the tree (glibc remakes makefiles, the
kernel's tools build for real), recipe_loom's dry run starts from a fresh
copy of the laid-out tree; where a real build takes hours (glibc, the
whole kernel), bear does not run and the sources are not checked.

Trees:
  recursive   a hand-written tree: a top Makefile running $(MAKE) -C for
              its folders, pattern rules, wildcard, patsubst and foreach
  zstd-like   a tree written after zstd 1.5's hand-written makefiles (lib
              and programs, CFLAGS handed to the sub-makes on their
              command lines beside target-specific appends, $(call) with
              missing arguments, word functions; see ZSTD_LIKE)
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
  kernel      the same tree copied, its whole default goal (full form
              only; make -n ends with 2 where vmlinux.a is missing)
  glibc       glibc-source 2.36 configured in a build folder beside it
              (full form only; make -n ends with 2 in elf, where
              csu/stamp.os has no rule before a real build)
  binutils    binutils-source configured with every host folder
              configured, make -n at the top (full form only)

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
CI_TREES = ["recursive", "zstd-like", "zlib", "gprofng", "kbuild-module"]
FULL_TREES = CI_TREES + ["libiberty", "kernel-lib", "kernel", "glibc", "binutils"]
# The trees the benchmark (recipe_loom/bench/program_bench.py) sets beside
# make -n by default.
BENCH_TREES = ["recursive", "zlib", "libiberty", "gprofng", "kbuild-module", "kernel-lib"]
SUCCESS = "The makefile is parsed successfully."
FAILURE = "Failed to invoke the make interface. Except:"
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
    full one (by default make_args; None where a real build takes too long
    for the comparison: then the sources are not checked). pristine: a tree
    that root is copied from again before recipe_loom's dry run, where make
    -n itself writes into the tree (it remakes makefiles, or a sub-make of
    it builds for real), so that both dry runs start from the same files."""

    def __init__(self, root, make_args, other_roots=(), expected_json=None, bear_args=None, pristine=None,
                 bear=True):
        self.root = root
        self.make_args = make_args
        self.other_roots = list(other_roots)
        self.expected_json = expected_json
        self.bear_args = (bear_args or (lambda at, full: make_args(at))) if bear else None
        self.pristine = pristine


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


# A tree written after zstd 1.5's own GNU makefiles (the Debian source is
# not on the machine): a top Makefile handing its CFLAGS to the sub-makes
# of lib and programs on their command lines, where target-specific "+="
# definitions then give way to them; an included libzstd.mk found
# through $(lastword $(MAKEFILE_LIST)); $(call) with fewer arguments than
# its body uses; a folder named after a hash of the flags from $(shell);
# vpath; static and pattern rules with order-only folders; word and
# filter functions; appends to empty variables.
ZSTD_LIKE = {
    "Makefile": "CFLAGS ?= -O3\nDEBUGFLAGS = -Wall -Wextra\nCFLAGS += $(DEBUGFLAGS)\n"
                ".PHONY: default lib programs\ndefault: lib programs\n"
                "lib:\n\t$(MAKE) -C lib libzstd.a libzstd.so CFLAGS=\"$(CFLAGS)\"\n"
                "programs: lib\n\t$(MAKE) -C programs zstd CFLAGS=\"$(CFLAGS)\"\n",
    "lib/libzstd.mk": "LIBZSTD_MK_DIR := $(dir $(lastword $(MAKEFILE_LIST)))\n"
                      "# -DNAME, or -DNAME=VALUE when a value is given\n"
                      "feature = -D$(1)$(if $(2),=$(2))\n"
                      "part_files = $(sort $(wildcard $(LIBZSTD_MK_DIR)$(1)/*.c))\n"
                      "ZSTD_FILES := $(foreach part,common compress decompress,$(call part_files,$(part)))\n"
                      "CPPFLAGS += -I$(LIBZSTD_MK_DIR) -I$(LIBZSTD_MK_DIR)common $(call feature,XXH_NAMESPACE,ZSTD_) "
                      "$(call feature,ZSTD_LEGACY_SUPPORT)\n"
                      "LDFLAGS_DYNLIB += -pthread\n",
    "lib/Makefile": "lib-release:\ninclude $(dir $(lastword $(MAKEFILE_LIST)))libzstd.mk\n"
                    "CFLAGS ?= -O3\nCFLAGS += -Wall -Wextra\n"
                    "ZSTD_LOCAL_OBJ := $(patsubst %.c,%.o,$(notdir $(ZSTD_FILES)))\n"
                    "HASH_DIR = conf_$(word 1,$(shell echo $(CPPFLAGS) $(CFLAGS) | md5sum))\n"
                    "ZSTD_DYNLIB_DIR := obj/$(HASH_DIR)/dynamic\nZSTD_STATICLIB_DIR := obj/$(HASH_DIR)/static\n"
                    "ZSTD_DYNLIB_OBJ := $(addprefix $(ZSTD_DYNLIB_DIR)/,$(ZSTD_LOCAL_OBJ))\n"
                    "ZSTD_STATICLIB_OBJ := $(addprefix $(ZSTD_STATICLIB_DIR)/,$(ZSTD_LOCAL_OBJ))\n"
                    "vpath %.c $(sort $(dir $(ZSTD_FILES)))\n"
                    "$(ZSTD_STATICLIB_DIR)/huf_decompress.o: CFLAGS += -fno-tree-vectorize\n"
                    "libzstd.a: ARFLAGS = rcs\nlibzstd.a: $(ZSTD_STATICLIB_OBJ)\n\t$(AR) $(ARFLAGS) $@ $^\n"
                    "libzstd.so: CFLAGS += -fPIC\nlibzstd.so: CPPFLAGS += $(call feature,ZSTD_MULTITHREAD)\n"
                    "libzstd.so: LDFLAGS += -shared $(LDFLAGS_DYNLIB)\n"
                    "libzstd.so: $(ZSTD_DYNLIB_OBJ)\n\t$(CC) -fPIC $^ $(LDFLAGS) -Wl,-soname=$@.1 -o $@\n"
                    "%-release: DEBUGFLAGS :=\n%-release: %\n\t@echo release build completed\n"
                    "DEPFLAGS = -MT $@ -MMD -MP -MF\n"
                    "$(ZSTD_DYNLIB_DIR)/%.o: %.c $(ZSTD_DYNLIB_DIR)/%.d | $(ZSTD_DYNLIB_DIR)\n"
                    "\t$(COMPILE.c) $(DEPFLAGS) $(ZSTD_DYNLIB_DIR)/$*.d $(OUTPUT_OPTION) $<\n"
                    "$(ZSTD_STATICLIB_DIR)/%.o: %.c $(ZSTD_STATICLIB_DIR)/%.d | $(ZSTD_STATICLIB_DIR)\n"
                    "\t$(COMPILE.c) $(DEPFLAGS) $(ZSTD_STATICLIB_DIR)/$*.d $(OUTPUT_OPTION) $<\n"
                    "$(ZSTD_DYNLIB_DIR) $(ZSTD_STATICLIB_DIR):\n\tmkdir -p $@\n"
                    "DEPFILES := $(ZSTD_DYNLIB_OBJ:.o=.d) $(ZSTD_STATICLIB_OBJ:.o=.d)\n$(DEPFILES):\n"
                    "include $(wildcard $(DEPFILES))\n",
    "programs/Makefile": "LIBZSTD := ../lib\ninclude $(LIBZSTD)/libzstd.mk\nCFLAGS ?= -O3\nCFLAGS += -Wall\n"
                         "THREAD_CPP := -DZSTD_MULTITHREAD\nTHREAD_LD := -pthread\n"
                         "HAVE_ZLIB := $(shell test -f /usr/include/zlib.h && echo 1 || echo 0)\n"
                         "ifeq ($(HAVE_ZLIB), 1)\nZLIBCPP = -DZSTD_GZCOMPRESS -DZSTD_GZDECOMPRESS\nZLIBLD = -lz\n"
                         "endif\n"
                         "ZSTD_CLI_FILES := $(wildcard *.c)\n"
                         "ZSTDLIB_FILES := $(filter-out %/zstd_legacy.c,$(ZSTD_FILES))\n"
                         "BUILD_DIR ?= obj\nvpath %.c $(sort $(dir $(ZSTDLIB_FILES)))\n"
                         "ZSTD_ALL_OBJ := $(addprefix $(BUILD_DIR)/,$(notdir $(ZSTDLIB_FILES:.c=.o)) "
                         "$(ZSTD_CLI_FILES:.c=.o))\n"
                         "FEATURES := $(words $(ZSTD_CLI_FILES)) $(firstword $(ZSTD_CLI_FILES)) "
                         "$(wordlist 2,3,$(ZSTD_CLI_FILES)) $(lastword $(suffix $(ZSTD_CLI_FILES) README))\n"
                         "zstd: CPPFLAGS += $(THREAD_CPP) $(ZLIBCPP)\nzstd: LDFLAGS += $(THREAD_LD) $(ZLIBLD)\n"
                         "zstd: $(ZSTD_ALL_OBJ)\n\t$(CC) $^ -o $@ $(LDFLAGS)\n"
                         "$(BUILD_DIR)/%.o: %.c | $(BUILD_DIR)\n"
                         "\t$(COMPILE.c) -DFEATURES='\"$(FEATURES)\"' $(OUTPUT_OPTION) $<\n"
                         "$(BUILD_DIR):\n\tmkdir -p $@\n",
}
ZSTD_LIKE_SOURCES = {"lib/common": ["entropy_common", "xxhash", "error_private"],
                     "lib/compress": ["zstd_compress", "huf_compress"],
                     "lib/decompress": ["zstd_decompress", "huf_decompress", "zstd_legacy"],
                     "programs": ["zstdcli", "fileio", "util"]}


def zstd_like_tree(root):
    for name, text in ZSTD_LIKE.items():
        os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
        with open(os.path.join(root, name), "w") as handle:
            handle.write(text)
    for folder, names in ZSTD_LIKE_SOURCES.items():
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for name in names:
            body = "int main(void) { return ZSTD_PART - 1; }\n" if name == "zstdcli" else f"int {name}(void) {{ return ZSTD_PART; }}\n"
            with open(os.path.join(root, folder, name + ".c"), "w") as source:
                source.write('#include "zstd_internal.h"\n' + body)
    with open(os.path.join(root, "lib", "common", "zstd_internal.h"), "w") as header:
        header.write("#define ZSTD_PART 1\n")
    return root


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


GLIBC_TARBALL = "/usr/src/glibc/glibc-2.36.tar.xz"


def glibc_tree(cache):
    """glibc 2.36 unpacked and configured in a build folder beside it, once
    into cache; returns the folder that holds both (its Makefile runs make
    in the source folder with objdir set to the build folder)."""
    tree = os.path.join(cache, "glibc")
    marker = tree + ".configured"
    if not os.path.isfile(marker):
        if not os.path.isfile(GLIBC_TARBALL):
            raise SystemExit("glibc-source is not installed")
        shutil.rmtree(tree, ignore_errors=True)
        os.makedirs(os.path.join(tree, "glibc-build"))
        started = time.time()
        run(["tar", "-xf", GLIBC_TARBALL, "-C", tree], tree)
        run(["../glibc-2.36/configure", "--prefix=/usr", "--disable-werror"], os.path.join(tree, "glibc-build"))
        with open(marker, "w"):
            pass
        print(f"  configured glibc in {time.time() - started:.0f} s")
    return tree


def binutils_whole_tree(cache):
    """binutils-source configured with every host folder configured (make
    configure-host), once into cache; returns the folder that holds the
    source and the build folder."""
    tree = os.path.join(cache, "binutils")
    marker = tree + ".configured"
    if not os.path.isfile(marker):
        tarballs = glob.glob("/usr/src/binutils/binutils-*.tar.*")
        if not tarballs:
            raise SystemExit("binutils-source is not installed")
        shutil.rmtree(tree, ignore_errors=True)
        build = os.path.join(tree, "build")
        os.makedirs(build)
        started = time.time()
        run(["tar", "-xf", tarballs[0], "-C", tree], tree)
        top = os.path.basename(tarballs[0]).split(".tar.")[0]
        run([os.path.join("..", top, "configure"), "--disable-dependency-tracking"], build)
        run(["make", "-j", JOBS, "configure-host"], build)
        with open(marker, "w"):
            pass
        print(f"  configured binutils and its host folders in {time.time() - started:.0f} s")
    return tree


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


def copied(pristine, root):
    """root as a copy of the pristine tree (links kept, times kept)."""
    shutil.rmtree(root, ignore_errors=True)
    run(["cp", "-a", pristine, root], os.path.dirname(root))
    return root


def lay_out(name, work, cache):
    """Lays out the tree below work (the kernel, glibc and the whole of
    binutils once into cache, and copied from there)."""
    if name == "recursive":
        root, expected = recursive_tree(os.path.join(work, "tree"))
        return Layout(root, lambda at: ["-C", at], expected_json=expected)
    if name == "zstd-like":
        root = zstd_like_tree(os.path.join(work, "tree"))
        return Layout(root, lambda at: ["-C", at], expected_json=3)
    if name == "glibc":
        pristine = glibc_tree(cache)
        root = copied(pristine, os.path.join(work, "tree"))
        return Layout(root, lambda at: ["-C", os.path.join(at, "glibc-build")], pristine=pristine, bear=False)
    if name == "binutils":
        pristine = binutils_whole_tree(cache)
        root = copied(pristine, os.path.join(work, "tree"))
        return Layout(root, lambda at: ["-C", os.path.join(at, "build")], pristine=pristine,
                      bear_args=lambda at, full: ["-j", JOBS, "-C", os.path.join(at, "build")])
    if name == "kernel":
        pristine = kernel_tree(cache)
        root = copied(pristine, os.path.join(work, "tree"))
        return Layout(root, lambda at: ["-C", at], pristine=pristine, bear=False)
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


def ran_dry(data):
    """The JSON file's make ran as a dry run: "n" among the letters that
    start its MAKEFLAGS. A sub-make whose recipe line sets MAKEFLAGS without
    them (the kernel's tools build does) builds for real, under make -n as
    well, and make -n does not list those lines."""
    flags = data.get("variables", {}).get("MAKEFLAGS", {}).get("var_val", "")
    return "n" in re.match(r"[A-Za-z]*", flags).group(0)


def make_causes(output):
    """The causes GNU make's top level names when it stops ("make: *** ...")."""
    return [line[len("make: "):] for line in output.splitlines() if line.startswith("make: ***")]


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
    if layout.bear_args:
        shutil.copytree(root, copy, symlinks=True)
    roots = [root] + layout.other_roots
    args = layout.make_args(root)

    make_status, make_output, make_time, make_peak, make_left = dry_run(["make", "-n"] + args, work, roots,
                                                                         work, "make")
    listed = compile_commands(make_output)

    if layout.pristine:
        copied(layout.pristine, root)
    out = os.path.join(work, "json")
    logs = os.path.join(work, "logs")
    os.makedirs(os.path.join(logs, "module_log"))
    loom_status, outcome, loom_time, loom_peak, loom_left = dry_run(
        [recipe_loom, "-n", "--dump-json", "--dump-json-dir", out, "--source-dir", root, "--log-dir", logs] + args,
        work, roots, work, "loom")

    bear_sources = []
    if layout.bear_args:
        bear_json = os.path.join(work, "compile_commands.json")
        started = time.time()
        subprocess.run(["bear", "--output", bear_json, "--", "make"] + layout.bear_args(copy, full),
                       cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        print(f"  bear -- make in {time.time() - started:.0f} s", flush=True)
        with open(bear_json) as handle:
            bear_sources = sorted({os.path.normpath(os.path.join(e["directory"], e["file"])).replace(copy, root)
                                   for e in json.load(handle)})

    commands, sources, built = set(), set(), set()
    files = json_files(out)
    for path in files:
        with open(path) as handle:
            data = json.load(handle)
        listed_by = commands if ran_dry(data) else built
        for record in data["Targets"]:
            for info in record["info"]:
                listed_by.update(compile_commands(info["command"]))
        sources.update(s["name"] for s in data["SourceFiles"])

    made = set(listed)
    missing_lines = sorted({line for line in listed if line not in commands})
    extra_lines = sorted(commands - made)
    built_lines = sorted(built - made)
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
    # Under -k the notices of missing files come before the outcome line. A
    # failure names one of the causes GNU make's top level names; the
    # status of a failed sub-make's line is the sub-make's recipe's status
    # (GNU make's sub-make ends with 2).
    outcome = outcome.splitlines()[-1] if outcome else ""
    expected = [SUCCESS] if loom_status == 0 else [FAILURE + cause + "." for cause in make_causes(make_output)]
    any_status = re.compile(r"\] Error \d+")
    if (loom_status == 0) != (make_status == 0) or any_status.sub("] Error", outcome) not in [
            any_status.sub("] Error", line) for line in expected]:
        failures.append(f"exit status {loom_status} ({outcome!r}) where make -n ends with {make_status} "
                        f"({expected[-1] if expected else 'no cause'!r})")
    if layout.expected_json is not None and len(files) != layout.expected_json:
        failures.append(f"{len(files)} JSON files, expected one per makefile ({layout.expected_json})")

    dry = "make -n" + (" -k" if "-k" in args else "")
    print(f"  | {name} | {dry} | recipe_loom{dry[4:]} |\n  |---|---|---|\n"
          f"  | compile lines | {len(made)} | {len(made) - len(missing_lines)} found / {len(missing_lines)} missing / "
          f"{len(extra_lines)} extra |\n"
          + (f"  | compile lines of sub-makes that build for real | | {len(built_lines)} |\n" if built_lines else "")
          + (f"  | sources | bear {len(bear_sources)} | {len(bear_sources) - len(unlisted)} listed / "
             f"{len(missing_sources)} missing / {beyond} beyond make -n |\n" if layout.bear_args else "") +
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

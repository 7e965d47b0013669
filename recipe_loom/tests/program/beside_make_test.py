#!/usr/bin/env python3
"""The makefile constructs of real trees, read by the recipe_loom program
beside GNU make 4.3 on small fixture trees:

  - the recipe lines: the commands of the JSON files of a dry run
    (--dump-json) against the lines "make -n" prints, as sets (the JSON
    lists a command under its target and its source):
    command-line variables beside target-specific definitions (also
    handed to a sub-make), appends to empty variables, $(call) with fewer
    arguments than its body uses, lines that expand to rules, $(filter)
    without "%", word functions, .SHELLSTATUS, $(eval) lines in a recipe,
    recipe lines holding a line end, a circular dependency;
  - standard error: $(warning) and the dropped circular dependency, with
    the same text and place as GNU make's;
  - the outcome line of a run that GNU make stops: its "Except:" text is
    GNU make's last message (reading errors with their file and line, a
    missing rule with what needs it, a failed recipe line with its
    status, a missing -f makefile), the status 255;
  - the MAKEFLAGS that a recipe and a sub-make's recipe see, and the one
    in the JSON, hold make's options only, not the program's own.

  beside_make_test.py RECIPE_LOOM WORK_FOLDER
"""

import glob
import json
import os
import re
import shutil
import subprocess
import sys

LOOM = os.path.abspath(sys.argv[1])
WORK = os.path.abspath(sys.argv[2])
FAILED = "Failed to invoke the make interface. Except:"
# A sub-make's line starts the program with its own options where make -n
# prints "make".
SUB_MAKE = re.compile(r"^\S*/recipe_loom(?: --log-level \S+)?(?: --log-dir \S+)?(?= |$)")
results = []


def check(name, actual, expected):
    ok = actual == expected
    results.append(ok)
    print(f"{'ok  ' if ok else 'FAIL'} {name}" + ("" if ok else f"\n     got:      {actual!r}\n     expected: {expected!r}"))


def lay_out(name, files):
    root = os.path.join(WORK, name)
    shutil.rmtree(root, ignore_errors=True)
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as handle:
            handle.write(text)
    os.makedirs(root, exist_ok=True)
    return root


def run(argv, cwd):
    done = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def gnu(args, cwd):
    return run(["make", "--no-print-directory"] + args, cwd)


def loom(args, cwd, dump_json=True):
    out = os.path.join(WORK, "json")
    logs = os.path.join(WORK, "logs")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(logs, "module_log"), exist_ok=True)
    own = ["--dump-json", "--dump-json-dir", out, "--source-dir", cwd] if dump_json else []
    status, stdout, stderr = run([LOOM, "--log-dir", logs] + own + args, cwd)
    commands = []
    for path in sorted(glob.glob(os.path.join(out, "**", "*.output.json"), recursive=True)):
        with open(path) as handle:
            data = json.load(handle)
        for record in data["Targets"]:
            commands += [SUB_MAKE.sub("make", info["command"]) for info in record["info"]]
    return status, stdout, stderr, commands, out


def last_line(text):
    lines = text.splitlines()
    return lines[-1] if lines else ""


def without_program(line):
    """A message without the "make: " or "recipe_loom: " in front."""
    for program in ("make: ", "recipe_loom: "):
        if line.startswith(program):
            return line[len(program):]
    return line


# Trees whose recipe lines make -n prints: (name, files, arguments).
DRY_RUNS = [
    ("a command-line variable beats target-specific definitions",
     {"Makefile": "CFLAGS = -O2\nt.o: CFLAGS += -fPIC\nu.o: CFLAGS = -Os\n%.o: %.c\n\tcc $(CFLAGS) -c $<\n",
      "t.c": "", "u.c": ""},
     ["CFLAGS=-g", "t.o", "u.o"]),
    ("flags handed to a sub-make on its command line appear once",
     {"Makefile": "CFLAGS ?= -O3\nCFLAGS += -Wall\nall:\n\t$(MAKE) -C lib CFLAGS=\"$(CFLAGS)\" libx.a\n",
      "lib/Makefile": "CFLAGS ?= -O3\nCFLAGS += -Wall\nlibx.a: CFLAGS += -fPIC\nlibx.a: a.o\n\tar rcs $@ $^\n"
                      "%.o: %.c\n\tcc $(CFLAGS) -c $< -o $@\n",
      "lib/a.c": ""},
     []),
    ("appends to empty variables, calls short of arguments, lines that expand to rules, filter without a "
     "percent, word functions, the shell status, eval lines and recipe lines holding a line end",
     {"Makefile": "L += -pthread\nE =\nE += x\n"
                  "f = echo [$(1)][$(2)][$3] $(if $(2),two,one)\n"
                  "R = stamp.o: a.o\ndefine rule\nstamp$(1): a$(1) ; echo $$@ from $$^\nendef\n"
                  "obj = uncore.o core.o\nname = $(basename $(filter core.o,$(obj)))\n"
                  "define two\ncc -c a.c\ncc -c b.c\nendef\n"
                  "all: append call stamp.o stamp.os modname words define\n"
                  "append: t\n\techo [$(L)][$(E)]\nt: V += y\nt:\n\techo [$(V)]\n"
                  "call:\n\t$(call f,x)\n\t$(call f,x,y)\n"
                  "$(R)\n\techo make $@\n$(call rule,.os)\na.o a.os: ; echo $@\n"
                  "modname:\n\tcc -DKBUILD_MODNAME=$(name) -c core.c\n"
                  "words:\n\techo [$(suffix a.c b)] [$(shell exit 3)$(.SHELLSTATUS)]\n\t$(eval X := 1)\n"
                  "\t$(info in the recipe)\n\techo [$(X)]\n"
                  "define:\n\t$(two)\n"},
     []),
    ("a circular dependency is dropped",
     {"Makefile": "a: b\n\techo $@ $^\nb: a\n\techo $@ $^\n"},
     []),
]


def dry_runs():
    for name, files, args in DRY_RUNS:
        root = lay_out("dry", files)
        gnu_status, gnu_out, gnu_err = gnu(["-n"] + args, root)
        status, _, err, commands, _ = loom(["-n"] + args, root)
        printed = [line for line in gnu_out.splitlines() if line != "in the recipe"]
        check(name, (status, sorted(set(commands))), (gnu_status, sorted(set(printed))))
        # Warnings in GNU make's words, on standard error.
        gnu_notes = [without_program(line) for line in gnu_err.splitlines()]
        notes = [without_program(line) for line in err.splitlines()]
        check(f"{name}: standard error", notes, gnu_notes)


def warnings():
    root = lay_out("warnings", {"Makefile": "A = 1\n$(warning careful $(A))\n$(info told)\nall:\n\t@:\n"})
    _, gnu_out, gnu_err = gnu([], root)
    _, out, err, _, _ = loom([], root, dump_json=False)
    check("$(warning) writes its place and text on standard error, $(info) on standard output, as GNU make",
          (err, out.splitlines()[0]), (gnu_err, gnu_out.splitlines()[0]))


# Trees that GNU make stops: (name, files, arguments, and where the
# program says more than GNU make, its own cause). The reading errors'
# texts are checked one by one in reader_records_test and
# functions_gnu_test; here the outcome line of each kind.
FAILURES = [
    ("invalid conditional", {"Makefile": "A = 1\nifeq a b\nendif\nall: ; @:\n"}, []),
    ("unterminated variable reference", {"Makefile": "all:\n\t@:\nX := $(foo\n"}, []),
    ("include of a folder", {"Makefile": "include sub\nall: ; @:\n", "sub/x": ""}, [],
     "Makefile:1: *** sub: Is a directory.  Stop."),
    ("missing endif", {"Makefile": "ifdef X\nall: ; @:\n"}, []),
    ("a missing file that nothing makes", {"Makefile": "all: missing.h\n\t@:\n"}, []),
    ("a missing file that nothing makes, under -k", {"Makefile": "all: missing.h\n\t@:\n"}, ["-k"]),
    ("a goal that nothing makes", {"Makefile": "all: ; @:\n"}, ["nope"]),
    ("a failed recipe line", {"Makefile": "all:\n\t@:\n\t@exit 3\n"}, []),
    ("a missing -f makefile", {"Makefile": "all: ; @:\n"}, ["-f", "nope.mk"]),
]


def failures():
    for name, files, args, *own in FAILURES:
        root = lay_out("fails", files)
        gnu_status, _, gnu_err = gnu(args, root)
        status, out, _, _, _ = loom(args, root, dump_json=False)
        # The first line GNU make stops with (a missing -f makefile: the one
        # that names it, before make's attempt to make it).
        causes = [without_program(line) for line in gnu_err.splitlines()
                  if "***" in line and "not remade" not in line or "No such file" in line]
        if own:
            check(f"{name}: GNU make's cause", causes[:1], [own[0][own[0].index("***"):]])
        cause = own[0] if own else causes[0] if causes else "?"
        check(f"{name}: the outcome names GNU make's cause", (gnu_status != 0, status, last_line(out)),
              (True, 255, FAILED + cause + "."))


def not_owned():
    root = lay_out("owner", {"Makefile": "all: ; @:\n", "theirs.mk": "theirs: ; @:\n"})
    os.chown(os.path.join(root, "theirs.mk"), os.getuid() + 1, os.getgid())
    status, out, _, _, _ = loom(["-f", "theirs.mk"], root, dump_json=False)
    check("a -f makefile of another user fails the run, naming it",
          (status, last_line(out).startswith(FAILED + "theirs.mk: ")), (255, True))


def make_flags():
    files = {"Makefile": "all:\n\t@echo \"$$MAKEFLAGS\" > flags.txt\n\t@$(MAKE) -C sub\n",
             "sub/Makefile": "all:\n\t@echo \"$$MAKEFLAGS\" > ../sub-flags.txt\n"}
    root = lay_out("flags_gnu", files)
    run(["make", "-k", "-Iinc", "V=1"], root)
    expected = [open(os.path.join(root, name)).read() for name in ("flags.txt", "sub-flags.txt")]
    # GNU make's -C turns on -w, "Entering directory" lines, which this
    # program does not print.
    expected[1] = expected[1].replace("kw ", "k ", 1)
    root = lay_out("flags_loom", files)
    status, _, _, _, out = loom(["-k", "-Iinc", "V=1"], root)
    seen = [open(os.path.join(root, name)).read() for name in ("flags.txt", "sub-flags.txt")]
    in_json = []
    for path in glob.glob(os.path.join(out, "**", "*.output.json"), recursive=True):
        with open(path) as handle:
            variables = json.load(handle)["variables"]
        in_json += [variables[name]["var_val"] for name in ("MAKEFLAGS", "MFLAGS") if name in variables]
    own = [text for text in seen + in_json if "--dump-json" in text or "--source-dir" in text]
    check("recipes and sub-makes see GNU make's MAKEFLAGS, without the program's own options",
          (status, seen, own), (0, expected, []))


def main():
    os.makedirs(WORK, exist_ok=True)
    for step in (dry_runs, warnings, failures, not_owned, make_flags):
        try:
            step()
        except Exception as error:  # a step that cannot finish counts as failed
            results.append(False)
            print(f"FAIL {step.__name__}: {error!r}")
    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())

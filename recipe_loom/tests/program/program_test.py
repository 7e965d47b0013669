#!/usr/bin/env python3
"""The recipe_loom program from its command line, beside GNU make 4.3:

  - the outcome lines and exit statuses (success, no makefile, no goal, a
    rejected command line, a failed goal at make level 0 and in a sub-make,
    the failure's cause in GNU make's words);
  - options that name none of the program's own are refused as GNU make
    refuses them, "--help" too (GNU make prints its usage and ends with 0;
    this program has no help text);
  - a recursive variable that refers to itself stops the run with GNU
    make's message and place;
  - MAKELEVEL below 0 or at the integer limit is an error (GNU make takes
    such a level as 0 or wraps it round); goals lose their surrounding
    blanks and empty goals are dropped (GNU make looks for a target named
    with the blanks, and stops at an empty one);
  - goals name their targets as rules do ("./lib/" is "lib/");
  - command-line variables reach sub-makes whole (blanks, quotes,
    backslashes, "$"), as GNU make passes them;
  - variables from the environment stay exported with the values that the
    makefile gives them, unless it unexports them;
  - a makefile that changes every time it is remade stops the run after
    the restart limit with a clear error, where GNU make loops for ever;
  - an included makefile that a rule rewrites once restarts the run once;
  - sub-makes started through $(MAKE) and ${MAKE} under -n write one JSON
    file per makefile and create no file of their recipes;
  - the dry run leaves the tree as it found it (what its own mkdir and
    touch lines made is removed, touched files get their times back, and
    so do folders that got something made in them, and the files outside
    the tree that a touched link leads to);
  - $? holds the prerequisites newer than the target; under -n a target
    whose recipe was only listed counts as remade for the targets that
    need it, one whose lines all start sub-makes does not;
  - a source that the build makes is listed, as bear lists it;
  - a line longer than one argument runs; a failing sub-make fails the run
    and every makefile's JSON is still written;
  - secret-looking variables with values from outside stay out of the JSON
    and the log when the makefile assigns, appends to or exports them;
  - a file that a recipe line makes is found by the rule searches after
    it, also when the run had looked for it, and for a folder, before;
  - the log keeps the order in which the processes wrote: a sub-make's
    lines (through a recipe line and through $(shell)) stand between the
    line that started it and its parent's next lines.

  program_test.py RECIPE_LOOM WORK_FOLDER
"""

import glob
import json
import os
import shutil
import subprocess
import sys

LOOM = os.path.abspath(sys.argv[1])
WORK = os.path.abspath(sys.argv[2])
results = []


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as handle:
        handle.write(text)


def folder(name):
    path = os.path.join(WORK, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def loom(args, cwd, env=None, timeout=120):
    logs = os.path.join(WORK, "logs")
    os.makedirs(os.path.join(logs, "module_log"), exist_ok=True)
    run = subprocess.run([LOOM, "--log-dir", logs] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=timeout)
    return run.returncode, run.stdout


def gnu(args, cwd, timeout=60):
    run = subprocess.run(["make"] + args, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                         timeout=timeout)
    return run.returncode, run.stdout


def gnu_full(args, cwd, env=None, timeout=60):
    """GNU make's status, standard output and standard error."""
    run = subprocess.run(["make"] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                         timeout=timeout)
    return run.returncode, run.stdout, run.stderr


def check(name, actual, expected):
    ok = actual == expected
    results.append(ok)
    print(f"{'ok  ' if ok else 'FAIL'} {name}" + ("" if ok else f"\n     got:      {actual!r}\n     expected: {expected!r}"))


def outcomes():
    work = folder("outcomes")
    check("no makefile", loom([], work), (255, f"Cannot find a Makefile in current directory {work}"))
    write(os.path.join(work, "Makefile"), "X = 1\n")
    check("no goal", loom([], work), (255, "No targets."))
    write(os.path.join(work, "Makefile"), "all:\n\t@true\nbad:\n\t@exit 3\nsub:\n\t@$(MAKE) bad\n")
    check("success", loom([], work), (0, "The makefile is parsed successfully."))
    status, out = loom(["-j", "many"], work)
    check("a rejected command line", (status, out.startswith("Failed to invoke the make interface. Except:")),
          (2, True))
    # The outcome names the cause as GNU make's last line does.
    _, _, gnu_err = gnu_full(["bad"], work)
    check("a failed goal at level 0 names its cause, as GNU make does", loom(["bad"], work),
          (255, "Failed to invoke the make interface. Except:" + gnu_err.splitlines()[-1][len("make: "):] + "."))
    # The sub-make ends with the recipe's status and prints nothing; its
    # parent's line fails with that status.
    env = dict(os.environ, MAKELEVEL="0")
    check("a failed goal in a sub-make", loom(["bad"], work, env), (3, ""))
    # GNU make's sub-make ends with 2, so its parent says "Error 2".
    check("a failed sub-make at level 0", loom(["sub"], work),
          (255, "Failed to invoke the make interface. Except:*** [Makefile:6: sub] Error 3."))


def unknown_options():
    work = folder("unknown_options")
    empty = folder("unknown_options_no_makefile")
    write(os.path.join(work, "Makefile"), "all:\n\t@true\n")
    for word, said in (("--help", "unrecognized option '--help'"), ("-h", "invalid option -- 'h'")):
        status, out, _ = gnu_full([word], work)
        check(f"{word} is refused, where GNU make prints its usage", (loom([word], work), status, "Usage:" in out),
              ((2, f"Failed to invoke the make interface. Except:{said}."), 0, True))
    for where in (work, empty):
        for word in ("--frobnicate", "-Z", "-kZ"):
            status, _, err = gnu_full([word], where)
            said = err.splitlines()[0] if err else ""
            status_loom, out = loom([word], where)
            check(f"{word} is refused as GNU make refuses it ({'no makefile' if where == empty else 'a makefile'})",
                  (status_loom, "Failed to invoke the make interface. Except:" + said.removeprefix("make: ") + "."),
                  (status, out))


def recursive_variables():
    work = folder("recursive_variables")
    cases = [
        ("a variable that refers to itself, in a recipe", "all:\n\t@echo $(X)\n\nX = $(X) foo\n", [], []),
        ("a target-specific definition that refers to itself", "V = a\nt: V = $(V) b\nt:\n\t@echo [$(V)]\n",
         ["t"], []),
        ("a command-line variable that refers to itself", "all:\n\t@echo $(X)\n", [], ["X=$(X)"]),
        ("a cycle under -n", "A = $(B)\nB = $(A)\nall:\n\t@echo $(A)\n", [], ["-n"]),
    ]
    for name, makefile, goals, args in cases:
        write(os.path.join(work, "Makefile"), makefile)
        status, _, err = gnu_full(args + goals, work)
        said = err.strip()
        check(f"{name}: GNU make's message and place",
              loom(args + goals, work), (255, f"Failed to invoke the make interface. Except:{said}."))
        check(f"{name}: GNU make fails", (status, said.endswith("references itself (eventually).  Stop.")), (2, True))


def make_levels():
    work = folder("make_levels")
    write(os.path.join(work, "Makefile"), "all:\n\t@echo $(MAKELEVEL)\n")
    for level, gnu_level in (("-1", "0"), ("2147483647", "2147483647"), ("99999999999", "1215752191")):
        env = dict(os.environ, MAKELEVEL=level)
        status, out, _ = gnu_full(["--no-print-directory"], work, env)
        check(f"MAKELEVEL {level} is an error (GNU make runs at level {gnu_level})",
              (loom([], work, env), status, out.strip()),
              ((255, f"Failed to invoke the make interface. Except:MAKELEVEL is out of range: '{level}'."), 0, gnu_level))
    env = dict(os.environ, MAKELEVEL="2147483646")
    check("MAKELEVEL 2147483646 is the last level taken", (loom([], work, env), gnu_full([], work, env)[0]),
          ((0, "The makefile is parsed successfully."), 0))


def blank_goals():
    work = folder("blank_goals")
    write(os.path.join(work, "Makefile"), "all:\n\t@echo all > all.txt\nx:\n\t@echo x > x.txt\n")
    status, _, err = gnu_full([" x "], work)
    gnu_empty, _, err_empty = gnu_full(["x", ""], work)
    check("GNU make takes the blanks as part of the goal and stops at an empty one",
          (status, "No rule to make target ' x '" in err, gnu_empty, "empty string invalid as file name" in err_empty),
          (2, True, 2, True))
    for name in ("x.txt", "all.txt"):
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    status, out = loom([" x ", "", "  "], work)
    check("a goal loses its surrounding blanks and empty goals are dropped",
          (status, sorted(f for f in os.listdir(work) if f.endswith(".txt"))), (0, ["x.txt"]))


def goals_as_targets():
    work = folder("goals")
    write(os.path.join(work, "Makefile"), "lib/:\n\t@echo '$@ [$(MAKECMDGOALS)]' >> out.txt\nx.o:\n\t@echo $@ >> out.txt\n")
    out_file = os.path.join(work, "out.txt")
    goals = ["./lib/", ".//x.o"]
    gnu(goals, work)
    expected = open(out_file).read()
    os.remove(out_file)
    status, out = loom(goals, work)
    actual = open(out_file).read() if os.path.exists(out_file) else out
    check("a goal names its target as a rule does (./lib/ is lib/), as with GNU make", (status, actual),
          (0, expected))


def command_line_variables():
    work = folder("variables")
    write(os.path.join(work, "Makefile"), "all:\n\t@$(MAKE) -C sub\n")
    write(os.path.join(work, "sub", "Makefile"),
          "all:\n\t@printf '%s\\n' '[$(CFLAGS)]' '[$(QUOTED)]' '[$(BACK)]' '[$(value REF)]' > out.txt\n")
    args = ["CFLAGS=-O2 -g", "QUOTED=say \"hi\" 'there'", "BACK=a\\b c", "REF=$(HOME)/x"]
    out_file = os.path.join(work, "sub", "out.txt")
    gnu(args, work)
    expected = open(out_file).read()
    os.remove(out_file)
    status, out = loom(args, work)
    actual = open(out_file).read() if os.path.exists(out_file) else ""
    check("command-line variables reach the sub-make whole, as with GNU make", (status, actual), (0, expected))


def environment_exports():
    work = folder("environment_exports")
    write(os.path.join(work, "Makefile"),
          "CFLAGS += -DTOP\nLDFLAGS := -Lmine\nOPT ?= -O9\nKEEP = $(KEEP_ENV)\nunexport HIDDEN\nHIDDEN += more\n"
          "override FORCED = set\nall:\n\t@$(MAKE) -f sub.mk\n")
    write(os.path.join(work, "sub.mk"),
          "all:\n\t@printf '%s\\n' '[$(CFLAGS)]' '[$(LDFLAGS)]' '[$(OPT)]' '[$(HIDDEN)]' '[$(KEEP)]' '[$(FORCED)]'"
          " '$(origin CFLAGS)' > out.txt\n")
    env = dict(os.environ, CFLAGS="-Ienv", LDFLAGS="-Lenv", OPT="-O1", HIDDEN="h", KEEP="k", FORCED="env")
    out_file = os.path.join(work, "out.txt")
    subprocess.run(["make", "-s"], cwd=work, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    expected = open(out_file).read()
    os.remove(out_file)
    status, out = loom([], work, env)
    actual = open(out_file).read() if os.path.exists(out_file) else out
    check("variables from the environment that the makefile sets stay exported, as with GNU make",
          (status, actual), (0, expected))


def restarts():
    work = folder("restarts")
    write(os.path.join(work, "Makefile"),
          "include dep.mk\nall:\n\t@echo restarts=$(MAKE_RESTARTS) > result.txt\n"
          "dep.mk: FORCE\n\t@echo 'N = $$(date +%N)' > dep.mk\nFORCE:\n")
    write(os.path.join(work, "dep.mk"), "N = 0\n")
    status, out = loom([], work, timeout=300)
    check("a makefile that changes on every pass stops after 32 restarts",
          (status, "changed again after 32 restarts" in out), (255, True))

    once = folder("restart_once")
    write(os.path.join(once, "Makefile"),
          "include gen.mk\nall:\n\t@echo '$(MAKE_RESTARTS) $(MAKECMDGOALS) $(GEN)' > result.txt\n"
          "gen.mk: gen.in\n\t@echo 'GEN = made' > gen.mk\n")
    write(os.path.join(once, "gen.in"), "")
    status, out = loom(["all"], once)
    result = open(os.path.join(once, "result.txt")).read().strip() if status == 0 else out
    check("an included makefile made once restarts the run once", result, "1 all made")


def dry_run_tree():
    work = folder("dry_run")
    write(os.path.join(work, "Makefile"),
          "all:\n\t$(MAKE) -C lib\n\t${MAKE} -C app\n\techo made > should_not_exist\n")
    for part in ("lib", "app"):
        write(os.path.join(work, part, "x.c"), "int x;\n")
        write(os.path.join(work, part, "Makefile"), "all: x.o\nx.o: x.c\n\t$(CC) -c x.c -o x.o\n")
    out = os.path.join(WORK, "dry_json")
    shutil.rmtree(out, ignore_errors=True)
    status, text = loom(["-n", "--dump-json", "--dump-json-dir", out, "--source-dir", work], work)
    check("dry run outcome", (status, text), (0, "The makefile is parsed successfully."))
    files = sorted(os.path.relpath(p, out) for p in glob.glob(os.path.join(out, "**", "*.json"), recursive=True))
    # Each sub-make's makefile lies in its own work folder: the files are
    # numbered apart in one folder.
    check("one JSON file per makefile", files, ["json_temp_dir/Makefile1.output.json",
                                                "json_temp_dir/Makefile2.output.json",
                                                "json_temp_dir/Makefile3.output.json"])
    created = sorted(os.path.relpath(p, work) for p in glob.glob(os.path.join(work, "**", "*"), recursive=True)
                     if p.endswith((".o", "should_not_exist")))
    check("the dry run created nothing", created, [])
    sources = {}
    for name in files:
        with open(os.path.join(out, name)) as handle:
            data = json.load(handle)
        makedirs = {record["makedir"] for record in data["Targets"]}
        sources[os.path.relpath(makedirs.pop(), work) if makedirs else "?"] = [s["name"] for s in data["SourceFiles"]]
    check("each sub-make's JSON lists its source", sources,
          {".": [], "lib": [os.path.join(work, "lib", "x.c")], "app": [os.path.join(work, "app", "x.c")]})


def set_times(work, times):
    for name, day in times.items():
        stamp = 1_577_836_800 + day * 86_400  # 2020-01-01 plus day days
        os.utime(os.path.join(work, name), (stamp, stamp))


def newer_prerequisites():
    work = folder("newer_prerequisites")
    write(os.path.join(work, "Makefile"),
          "all: t u\nt: new old new | order\n\t@echo 't [$?]' >> out.txt\n"
          "u: old new\n\t@echo 'u [$?]' >> out.txt\nnew old order:\n")
    for name in ("t", "new", "old", "order"):
        write(os.path.join(work, name), "")
    set_times(work, {"t": 2, "new": 3, "old": 1, "order": 5})
    out_file = os.path.join(work, "out.txt")
    gnu([], work)
    expected = open(out_file).read()
    os.remove(out_file)
    set_times(work, {"t": 2})
    status, out = loom([], work)
    actual = open(out_file).read() if os.path.exists(out_file) else out
    check("$? holds the prerequisites newer than the target, all when it has no file, as with GNU make",
          (status, actual), (0, expected))


def dry_run_assumes_remade():
    work = folder("dry_run_remade")
    write(os.path.join(work, "Makefile"),
          "all: a.o c.o\na.o: gen.h\n\techo compile a.o from $?\ngen.h: gen.in\n\techo generate gen.h\n"
          "c.o: stamp\n\techo compile c.o\nstamp: b.in\n\t$(MAKE) -f sub.mk\n")
    write(os.path.join(work, "sub.mk"), "all:\n\t@:\n")
    for name in ("gen.h", "gen.in", "a.o", "c.o", "stamp", "b.in"):
        write(os.path.join(work, name), "")
    set_times(work, {"gen.h": 1, "gen.in": 2, "a.o": 3, "stamp": 1, "b.in": 2, "c.o": 3})
    _, listed = gnu(["-n"], work)
    expected = sorted(line for line in listed.splitlines() if line.startswith("echo"))
    out_dir = os.path.join(WORK, "dry_run_remade_json")
    shutil.rmtree(out_dir, ignore_errors=True)
    status, _ = loom(["-n", "--dump-json", "--dump-json-dir", out_dir, "--source-dir", work], work)
    commands = []
    for path in glob.glob(os.path.join(out_dir, "**", "*.json"), recursive=True):
        with open(path) as handle:
            commands += [i["command"] for r in json.load(handle)["Targets"] for i in r["info"]]
    check("under -n a listed recipe makes what needs it out of date, a sub-make's does not, as with GNU make -n",
          (status, sorted(c for c in set(commands) if c.startswith("echo"))), (0, expected))


def tree_state(root):
    """Every path under root and root itself; each file with its size and
    modification time, each folder with its modification time, each link
    with its target."""
    state = {".": ("folder", os.lstat(root).st_mtime_ns)}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            if os.path.islink(path):
                value = ("link", os.readlink(path))
            elif os.path.isdir(path):
                value = ("folder", info.st_mtime_ns)
            else:
                value = (info.st_size, info.st_mtime_ns)
            state[os.path.relpath(path, root)] = value
    return state


def dry_run_leaves_no_trace():
    work = folder("dry_run_trace")
    outside = folder("dry_run_outside")
    write(os.path.join(work, "Makefile"),
          "all: check-stamp made existing linked\n"
          "check-stamp: a.h\n\tcheck-headers a.h\n\ttouch $@\n"
          "made:\n\tmkdir -p out/deep/er && cd out && touch deep/x\n\tmkdir -m 755 single\n"
          "existing:\n\ttouch old-file\n\tmkdir -p kept && touch kept/new\n"
          "linked:\n\ttouch link dangling\n"
          "sub:\n\t$(MAKE) -C part\n")
    write(os.path.join(work, "a.h"), "")
    write(os.path.join(work, "old-file"), "keep me")
    write(os.path.join(work, "kept", "file"), "")
    write(os.path.join(outside, "target"), "outside")
    os.symlink(os.path.join(outside, "target"), os.path.join(work, "link"))
    os.symlink(os.path.join(outside, "missing"), os.path.join(work, "dangling"))
    for path in (os.path.join(work, "old-file"), os.path.join(outside, "target"), os.path.join(work, "kept"),
                 work, outside):
        os.utime(path, ns=(1_000_000_000, 1_000_000_000))
    before = (tree_state(work), tree_state(outside))
    gnu(["-n"], work)
    check("GNU make -n leaves the tree as it was", (tree_state(work), tree_state(outside)), before)
    # Folders that got a file or folder made and removed keep their times;
    # a touched link's target, outside the tree, gets its time back, and
    # what a dangling link's touch made there is removed.
    status, out = loom(["-n"], work)
    check("the dry run leaves the tree and what its links lead to as it found them",
          (status, tree_state(work), tree_state(outside)), (0,) + before)
    # Every sub-make puts back what its own mkdir and touch lines made.
    write(os.path.join(work, "part", "Makefile"), "all:\n\tmkdir -p made-by-sub\n")
    status, out = loom(["-n", "sub"], work)
    check("a sub-make's dry run also leaves no folder behind",
          (status, os.path.isdir(os.path.join(work, "part", "made-by-sub"))), (0, False))


def generated_sources():
    work = folder("generated_sources")
    write(os.path.join(work, "Makefile"),
          "all: gen.o\ngen.c: gen.c.in\n\tsed 's/@X@/1/' $< > $@\ngen.o: gen.c\n\t$(CC) -c gen.c -o gen.o\n")
    write(os.path.join(work, "gen.c.in"), "int x = @X@;\n")
    copy = os.path.join(WORK, "generated_sources_bear")
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(work, copy)
    subprocess.run(["bear", "--output", os.path.join(copy, "cc.json"), "--", "make", "-s"], cwd=copy,
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    with open(os.path.join(copy, "cc.json")) as handle:
        bear = sorted(os.path.join(work, os.path.relpath(os.path.join(e["directory"], e["file"]), copy))
                      for e in json.load(handle))
    out = os.path.join(WORK, "generated_json")
    shutil.rmtree(out, ignore_errors=True)
    status, text = loom(["-n", "--dump-json", "--dump-json-dir", out, "--source-dir", work], work)
    listed = set()
    for path in glob.glob(os.path.join(out, "**", "*.json"), recursive=True):
        with open(path) as handle:
            listed.update(s["name"] for s in json.load(handle)["SourceFiles"])
    check("a source the build makes is listed, as bear lists it",
          (status, [s for s in bear if s not in listed], os.path.join(work, "gen.c") in bear), (0, [], True))


def failures_keep_results():
    work = folder("failures")
    long_value = "x" * (1 << 20)
    write(os.path.join(work, "Makefile"),
          f"LONG = {long_value}\nall: long\n\t$(MAKE) -C good\n\t$(MAKE) -C bad\n"
          "long:\n\ttest -n \"$(LONG)\"\n")
    write(os.path.join(work, "good", "Makefile"), "all:\n\techo good\n")
    write(os.path.join(work, "bad", "Makefile"), "all:\n\t+exit 3\n")
    gnu_status, _ = gnu(["-n", "long"], work)
    status, out = loom(["-n", "long"], work)
    check("a line longer than one argument runs, as with GNU make", (status, out),
          (gnu_status, "The makefile is parsed successfully."))
    out_dir = os.path.join(WORK, "failures_json")
    shutil.rmtree(out_dir, ignore_errors=True)
    gnu_status, _ = gnu(["-n"], work)
    status, text = loom(["-n", "--dump-json", "--dump-json-dir", out_dir, "--source-dir", work], work)
    makedirs = set()
    for path in glob.glob(os.path.join(out_dir, "**", "*.json"), recursive=True):
        with open(path) as handle:
            makedirs.update(os.path.relpath(r["makedir"], work) for r in json.load(handle)["Targets"])
    check("a failing sub-make fails the run and keeps every makefile's JSON",
          (gnu_status != 0, status, text, sorted(makedirs)),
          (True, 255, "Failed to invoke the make interface. Except:*** [Makefile:4: all] Error 3.",
           [".", "bad", "good"]))


def secrets_stay_hidden():
    work = folder("secrets")
    write(os.path.join(work, "Makefile"),
          "export API_TOKEN\nDB_PASSWORD ?= none\nADMIN_PASSWORD += more\nSET_TOKEN = literal-set\n"
          "OWN_SECRET = own-literal\nSEEN := $(shell echo $(API_TOKEN) $(CMD_PASSWORD))\n"
          "all:\n\t@true\n\t@echo $(DB_PASSWORD) $(CMD_PASSWORD) $(OWN_SECRET) > /dev/null\n")
    env = dict(os.environ, API_TOKEN="tok-123", DB_PASSWORD="pw-456", ADMIN_PASSWORD="pw-789",
               SET_TOKEN="tok-env")
    out_dir = os.path.join(WORK, "secrets_json")
    shutil.rmtree(out_dir, ignore_errors=True)
    log = os.path.join(WORK, "logs", "module_log", "makefile.log")
    if os.path.exists(log):
        os.remove(log)
    # Also a secret given on the command line: the expanded recipe lines,
    # MAKEFLAGS and the command-line variables in the JSON, and the
    # $(shell) lines in the DEBUG log mask it.
    status, text = loom(["--log-level", "DEBUG", "--dump-json", "--dump-json-dir", out_dir, "--source-dir", work,
                         "CMD_PASSWORD=cmd-999"], work, env)
    written = ""
    for path in glob.glob(os.path.join(out_dir, "**", "*.json"), recursive=True):
        written += open(path).read()
    written += open(log).read() if os.path.exists(log) else ""
    leaked = [value for value in ("tok-123", "pw-456", "pw-789", "literal-set", "cmd-999") if value in written]
    check("secret values that came from outside reach neither the JSON nor the log",
          (status, leaked, "own-literal" in written), (0, [], True))


def files_the_run_makes():
    # GNU make keeps the folder listings it read first and finds no rule for
    # made.o; recipe_loom looks again once a line has run.
    work = folder("made_by_run")
    write(os.path.join(work, "Makefile"),
          "SEEN := $(wildcard made.c made/x.c)\nall: gen use\n"
          "gen:\n\t@echo 'int made;' > made.c\n\t@mkdir -p made && echo 'int x;' > made/x.c\n"
          "use: made.o made/x.o\n")
    status, _ = loom([], work)
    made = sorted(os.path.relpath(p, work) for p in glob.glob(os.path.join(work, "**", "*.o"), recursive=True))
    check("a file a recipe line makes is found by the rule searches after it", (status, made),
          (0, ["made.o", "made/x.o"]))


def log_keeps_process_order():
    work = folder("log_order")
    write(os.path.join(work, "Makefile"),
          "FROM_SHELL := $(shell $(MAKE) -s -C inner probe)\n"
          "all:\n\t@echo before\n\t$(MAKE) -C inner\n\t@echo after\n")
    write(os.path.join(work, "inner", "Makefile"), "all:\n\t@echo inner\nprobe:\n\t@echo probed\n")
    log = os.path.join(WORK, "logs", "module_log", "makefile.log")
    if os.path.exists(log):
        os.remove(log)
    status, _ = loom([], work)
    runs = []
    with open(log) as handle:
        for line in handle:
            pid = line.split("[processID:", 1)[1].split("]", 1)[0] if "[processID:" in line else None
            if pid is not None and (not runs or runs[-1] != pid):
                runs.append(pid)
    # The top process, a sub-make from $(shell), the top again, the
    # sub-make of the recipe line, the top once more.
    check("the log keeps the order of the parent's and the sub-makes' lines",
          (status, len(runs), len(set(runs)), runs[0] == runs[2] == runs[4] if len(runs) == 5 else runs),
          (0, 5, 3, True))


def main():
    os.makedirs(WORK, exist_ok=True)
    for step in (outcomes, unknown_options, recursive_variables, make_levels, blank_goals, goals_as_targets,
                 command_line_variables, environment_exports, restarts, dry_run_tree, dry_run_leaves_no_trace,
                 newer_prerequisites, dry_run_assumes_remade, generated_sources, failures_keep_results,
                 secrets_stay_hidden, files_the_run_makes, log_keeps_process_order):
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

#!/usr/bin/env python3
"""The recipe_loom program from its command line, beside GNU make 4.3:

  - the outcome lines and exit statuses (success, no makefile, no goal, a
    rejected command line, a failed goal at make level 0 and in a sub-make);
  - command-line variables reach sub-makes whole (blanks, quotes,
    backslashes, "$"), as GNU make passes them;
  - a makefile that changes every time it is remade stops the run after
    the restart limit with a clear error, where GNU make loops for ever;
  - an included makefile that a rule rewrites once restarts the run once;
  - sub-makes started through $(MAKE) and ${MAKE} under -n write one JSON
    file per makefile and create no file of their recipes.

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
    check("a failed goal at level 0", loom(["bad"], work),
          (255, "Failed to invoke the make interface. Except:err_return."))
    # The sub-make ends with the recipe's status and prints nothing; its
    # parent's line fails with that status.
    env = dict(os.environ, MAKELEVEL="0")
    check("a failed goal in a sub-make", loom(["bad"], work, env), (3, ""))
    check("a failed sub-make at level 0", loom(["sub"], work),
          (255, "Failed to invoke the make interface. Except:err_return."))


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


def main():
    os.makedirs(WORK, exist_ok=True)
    for step in (outcomes, command_line_variables, restarts, dry_run_tree):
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

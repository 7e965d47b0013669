#!/usr/bin/env python3
"""A libtool-based tree (autoconf + automake + libtool) from a Debian source
package: the libsframe folder of binutils-source (/usr/src/binutils), with
its shipped configure, shared and static libraries, configured once under
libzul_env and then built three times in the same folder (the objects name
it in their debug information): plainly, under bear, and under libzul_env
inside strace -f:

  - every compiler row's parent is the command that started it: strace's
    process tree gives, for each compiler start, the nearest starting
    process with a row of its own (libtool's shell for libtool compiles, a
    shell line run by sh -c being no command of its own);
  - the sources and objects of the compiler rows equal bear's entries;
  - every object has a target row, with the checksum of the object on disk;
  - the objects and libraries are byte-identical to the plain build's.

  libtool_build.py --library LIB --schema SQL --work DIR [--jobs N] [--full]

--full also runs configure itself inside strace (its conftest compiles
then join the parent check) and prints the figures of each step.
"""

import hashlib
import os
import shutil
import sys

from trace_checks import (COMPILER_DRIVERS, Checks, Trace, arguments, check_build_folder, check_parents, digests,
                          files_under, last_row, make_database, run, strace, traced_env)

# The folder, the headers and the helper scripts its configure and make use.
MEMBERS = ["libsframe", "include", "libctf/swap.h", "config", "config.guess", "config.sub", "install-sh",
           "ltmain.sh", "missing", "compile", "depcomp", "ar-lib", "mkinstalldirs", "test-driver"]


def unpack(work):
    tarballs = sorted(p for p in os.listdir("/usr/src/binutils") if p.startswith("binutils-") and ".tar." in p)
    if not tarballs:
        raise SystemExit("binutils-source is not installed")
    top = tarballs[0].split(".tar.")[0]
    run(["tar", "-xf", os.path.join("/usr/src/binutils", tarballs[0]), "-C", work] + [f"{top}/{m}" for m in MEMBERS])
    return os.path.join(work, top)


def bear_entries(folder, database):
    import json
    with open(database) as text:
        entries = json.load(text)
    return {(os.path.normpath(e["file"]), os.path.normpath(os.path.join(e["directory"], e["output"])))
            for e in entries}


def main():
    def options(parser):
        parser.add_argument("--jobs", default="2")
        parser.add_argument("--full", action="store_true")
    args = arguments(options)
    source = unpack(args.work)
    build = os.path.join(args.work, "build")
    configured = os.path.join(args.work, "configured")
    database = os.path.join(args.work, "trace.db")
    make_database(database, args.schema)
    env = traced_env(args.library, database)
    checks = Checks()

    name = f"{os.path.basename(source)}/libsframe"
    print(f"== {name}: configure under libzul_env, make -j{args.jobs} plain, under bear and traced")
    os.makedirs(build)
    configure = [os.path.join(source, "libsframe", "configure"), "--enable-shared", "--disable-dependency-tracking"]
    configure_log = os.path.join(args.work, "configure.strace")
    run(strace(configure_log, configure) if args.full else configure, cwd=build, env=env)
    config_log = open(os.path.join(build, "config.log"), errors="replace").read()
    checks.equal("configure's own log holds no bytes of the trace database",
                 [w for w in ("SQLite format", "build_command_table", "INSERT") if w in config_log], [])
    shutil.copytree(build, configured, symlinks=True)

    def fresh():
        shutil.rmtree(build)
        shutil.copytree(configured, build, symlinks=True)

    run(["make", "-j" + args.jobs], cwd=build)
    plain = digests(build)
    fresh()
    run(["bear", "--output", os.path.join(args.work, "cc.json"), "--", "make", "-j" + args.jobs], cwd=build)
    bear = bear_entries(build, os.path.join(args.work, "cc.json"))
    fresh()
    configured_rows = last_row(database)
    make_log = os.path.join(args.work, "make.strace")
    run(strace(make_log, ["make", "-j" + args.jobs]), cwd=build, env=env)
    traced = digests(build)

    trace = Trace(database)
    compiled = trace.compiled()
    built = {(s, o) for s, o in compiled if o.startswith(build + "/")}
    checks.equal(f"the sources and objects of the compiler rows equal bear's {len(bear)} entries", built, bear)
    libtool = check_parents(checks, trace, make_log, "make", configured_rows + 1, last_row(database))
    checks.equal("libtool's shell started the compiles of the libraries", libtool >= len(bear), True)
    if args.full:
        check_parents(checks, trace, configure_log, "configure", 1, configured_rows)
    check_build_folder(checks, trace, build, "libsframe")
    rows = {trace.absolute(n, p): c for n, p, c in trace.db.execute(
        "SELECT filename, path_file_id, checksum FROM target_file_table")}
    objects = files_under(build, ".o")
    checks.equal(f"the {len(objects)} objects' rows hold their checksums",
                 {o: rows.get(o) for o in objects}, {o: hashlib.sha256(open(o, "rb").read()).hexdigest()
                                                      for o in objects})
    checks.equal(f"the {len(plain)} objects and libraries are byte-identical to the plain build's", traced, plain)
    checks.equal("the shared libsframe was built", any(".so." in k for k in traced), True)
    # A shell that ends by becoming its last command never ends as itself;
    # every compiler ends.
    drivers = {i for i, _ in trace.compiler_commands()}
    checks.equal("every compiler row has its run time", [c for i, c, t in trace.commands() if i in drivers and t < 0],
                 [])
    checks.equal("integrity", trace.integrity(), "ok")
    print(f"  bear entries {len(bear)}, compiler rows {len(trace.compiler_commands())}")
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())

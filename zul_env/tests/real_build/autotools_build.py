#!/usr/bin/env python3
"""A real autotools project from a Debian source package: the zlib folder of
binutils-source (/usr/src/binutils), configured and built under libzul_env
with tracing on:

  - configure's conftest compiles are recorded as commands, but none of
    their files is traced;
  - every object of the build has a target row, and the library relates to
    every object it holds;
  - the build ends as it would without the library, and the database passes
    PRAGMA integrity_check.

  autotools_build.py --library LIB --schema SQL --work DIR [--jobs N]
"""

import glob
import os
import sys

from trace_checks import Checks, Trace, arguments, check_build_folder, make_database, run, traced_env

# The folder and the helper scripts of the top folder its configure uses.
MEMBERS = ["zlib", "config.guess", "config.sub", "install-sh", "ltmain.sh", "missing", "compile", "depcomp",
           "ar-lib", "mkinstalldirs"]


def unpack(work):
    tarballs = glob.glob("/usr/src/binutils/binutils-*.tar.*")
    if not tarballs:
        raise SystemExit("binutils-source is not installed")
    top = os.path.basename(tarballs[0]).split(".tar.")[0]
    run(["tar", "-xf", tarballs[0], "-C", work] + [f"{top}/{m}" for m in MEMBERS])
    return os.path.join(work, top)


def main():
    args = arguments(lambda parser: parser.add_argument("--jobs", default="2"))
    source = unpack(args.work)
    folder = os.path.join(args.work, "build")
    os.makedirs(folder)
    database = os.path.join(args.work, "trace.db")
    make_database(database, args.schema)
    env = traced_env(args.library, database)

    print(f"== {os.path.basename(source)}/zlib: configure and make -j{args.jobs} under libzul_env")
    run([os.path.join(source, "zlib", "configure"), "--disable-dependency-tracking"], cwd=folder, env=env)
    run(["make", "-j" + args.jobs], cwd=folder, env=env)

    checks = Checks()
    trace = Trace(database)
    conftest_commands = [c for _, c, _ in trace.commands() if "conftest" in c]
    print(f"  {len(trace.commands())} commands, {len(conftest_commands)} of them configure checks")
    checks.equal("configure checks were recorded as commands", len(conftest_commands) > 10, True)
    checks.equal("no file of a configure check is traced",
                 sorted(f for f in trace.sources() | trace.targets() if "conftest" in os.path.basename(f)), [])
    check_build_folder(checks, trace, folder, "zlib")
    checks.equal("libz.a was built", os.path.exists(os.path.join(folder, "libz.a")), True)
    checks.equal("integrity", trace.integrity(), "ok")
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())

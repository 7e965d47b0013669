#!/usr/bin/env python3
"""A real autotools project from a Debian source package: a folder of
binutils-source (/usr/src/binutils), zlib by default or libiberty,
configured (started as ./configure is, by its path) and built under
libzul_env with tracing on:

  - configure's checks are recorded as commands, but none of their files
    is traced: after configure the file tables are empty, and no conftest
    file is traced in the whole build;
  - every object of the build has a target row, and the library relates to
    every object it holds;
  - the build ends as it would without the library, and the database passes
    PRAGMA integrity_check.

  autotools_build.py --library LIB --schema SQL --work DIR [--jobs N]
                     [--folder zlib|libiberty] [--full]

--full runs configure and make inside strace -f: every compiler start has
its row, naming the command that started it, the objects and libraries are
byte-identical to those of a plain make in the same folder, and the figures
of each step are printed: command rows with and without files, and how many
of the process starts were the library's own helpers (sha256sum, file).
"""

import os
import shutil
import sys

from trace_checks import (Checks, Trace, arguments, check_build_folder, check_parents, digests, last_row,
                          make_database, program_starts, run, strace, traced_env)

# The helper scripts of the top folder that a folder's configure uses, and
# what each folder needs besides.
HELPERS = ["config.guess", "config.sub", "install-sh", "ltmain.sh", "missing", "compile", "depcomp", "ar-lib",
           "mkinstalldirs"]
FOLDERS = {"zlib": ["zlib"], "libiberty": ["libiberty", "include", "move-if-change"]}
# The programs the library starts for its own work.
HELPER_PROGRAMS = ("sha256sum", "file")


def unpack(work, folder):
    tarballs = sorted(p for p in os.listdir("/usr/src/binutils") if p.startswith("binutils-") and ".tar." in p)
    if not tarballs:
        raise SystemExit("binutils-source is not installed")
    top = tarballs[0].split(".tar.")[0]
    members = FOLDERS[folder] + HELPERS
    run(["tar", "-xf", os.path.join("/usr/src/binutils", tarballs[0]), "-C", work] + [f"{top}/{m}" for m in members])
    return os.path.join(work, top)


def file_rows(trace):
    return {t: trace.db.execute(f"SELECT count(*) FROM {t}").fetchone()[0]
            for t in ("source_file_table", "head_file_table", "target_file_table")}


def step_figures(trace, label, first_id, last_id, log):
    """Prints the command rows of a step with and without files, beside the
    process starts of its strace log."""
    with_files = {i for (i,) in trace.db.execute(
        "SELECT command_id FROM target_file_table UNION SELECT trace_command_id FROM target_file_table "
        "UNION SELECT command_id FROM source_file_table")}
    rows = [i for (i,) in trace.db.execute(
        "SELECT id FROM build_command_table WHERE id BETWEEN ? AND ?", (first_id, last_id))]
    files = sum(1 for i in rows if i in with_files)
    starts = program_starts(log)
    helpers = {p: starts[p] for p in HELPER_PROGRAMS}
    print(f"  {label}: {len(rows)} command rows, {files} with files, {len(rows) - files} without; "
          f"{sum(starts.values())} process starts, {sum(helpers.values())} of them the library's helpers "
          f"({', '.join(f'{p} {n}' for p, n in helpers.items())})")
    return files


def main():
    def options(parser):
        parser.add_argument("--jobs", default="2")
        parser.add_argument("--folder", default="zlib", choices=sorted(FOLDERS))
        parser.add_argument("--full", action="store_true")
    args = arguments(options)
    source = unpack(args.work, args.folder)
    folder = os.path.join(args.work, "build")
    os.makedirs(folder)
    database = os.path.join(args.work, "trace.db")
    make_database(database, args.schema)
    env = traced_env(args.library, database)
    checks = Checks()

    name = f"{os.path.basename(source)}/{args.folder}"
    print(f"== {name}: ./configure and make -j{args.jobs} under libzul_env{' inside strace' if args.full else ''}")
    configure = [os.path.join(source, args.folder, "configure"), "--disable-dependency-tracking"]
    configure_log = os.path.join(args.work, "configure.strace")
    run(strace(configure_log, configure) if args.full else configure, cwd=folder, env=env)
    trace = Trace(database)
    configured = last_row(database)
    conftest_commands = [c for _, c, _ in trace.commands() if "conftest" in c]
    print(f"  configure: {configured} commands, {len(conftest_commands)} of them configure checks")
    checks.equal("configure checks were recorded as commands", len(conftest_commands) > 10, True)
    checks.equal("no file of configure's commands is traced", file_rows(trace),
                 {"source_file_table": 0, "head_file_table": 0, "target_file_table": 0})

    make_log = os.path.join(args.work, "make.strace")
    make = ["make", "-j" + args.jobs]
    if args.full:
        # The plain build runs in the same folder (the objects name it in
        # their debug information), from a copy of the configured one.
        configured_copy = os.path.join(args.work, "configured")
        shutil.copytree(folder, configured_copy, symlinks=True)
    run(strace(make_log, make) if args.full else make, cwd=folder, env=env)
    trace = Trace(database)
    if args.full:
        traced = digests(folder)
        built = os.path.join(args.work, "traced")
        os.rename(folder, built)
        shutil.copytree(configured_copy, folder, symlinks=True)
        run(make, cwd=folder)
        checks.equal(f"the {len(traced)} objects and libraries are byte-identical to the plain build's", traced,
                     digests(folder))
        shutil.rmtree(folder)
        os.rename(built, folder)
        check_parents(checks, trace, configure_log, "configure", 1, configured)
        check_parents(checks, trace, make_log, "make", configured + 1, last_row(database))
        checks.equal("configure's command rows have no files",
                     step_figures(trace, "configure", 1, configured, configure_log), 0)
        step_figures(trace, "make", configured + 1, last_row(database), make_log)
    checks.equal("no file of a configure check is traced",
                 sorted(f for f in trace.sources() | trace.targets() if "conftest" in os.path.basename(f)), [])
    check_build_folder(checks, trace, folder, args.folder)
    libraries = {"zlib": "libz.a", "libiberty": "libiberty.a"}
    checks.equal(f"{libraries[args.folder]} was built", os.path.exists(os.path.join(folder, libraries[args.folder])),
                 True)
    checks.equal("integrity", trace.integrity(), "ok")
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())

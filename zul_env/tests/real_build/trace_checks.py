"""Reading a libzul_env trace database back after a real build, and the
checks that the real-build comparisons share: file names made absolute with
the working directory of their row, the compiler rows with their sources and
objects, the targets of a build folder and what each archive was made from.
"""

import argparse
import os
import shutil
import sqlite3
import subprocess

COMPILER_DRIVERS = {"cc", "c++", "gcc", "g++", "clang", "clang++"}


def arguments(extra=None):
    """The options every real-build script takes (the library, the schema and
    a work folder, emptied first), with the script's own added by extra."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True, help="libzul_env.so to preload")
    parser.add_argument("--schema", required=True, help="zul_trace.sql")
    parser.add_argument("--work", required=True, help="a folder for the builds, emptied first")
    if extra:
        extra(parser)
    args = parser.parse_args()
    # Every process of a build loads the library from its own working
    # directory: a relative name would reach none of them.
    args.library = os.path.abspath(args.library)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    return args


def run(argv, cwd=None, env=None, quiet=True):
    """Runs a command; its output is shown only when it fails."""
    result = subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0 or not quiet:
        print(result.stdout)
    if result.returncode != 0:
        raise SystemExit(f"failed ({result.returncode}): {' '.join(argv)}")
    return result.stdout


def make_database(path, schema):
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)
    with open(schema) as text:
        subprocess.run(["sqlite3", path], stdin=text, stdout=subprocess.DEVNULL, check=True)


def traced_env(library, database, extra=None):
    env = dict(os.environ)
    for name in list(env):
        if name.startswith("ZUL_"):
            del env[name]
    env.update({"LD_PRELOAD": library, "ZUL_TRACE_ENABLE": "yes", "ZUL_TRACE_OUTPUT": database})
    env.update(extra or {})
    return env


class Trace:
    """The rows of one trace database."""

    def __init__(self, path):
        self.db = sqlite3.connect(path)
        self.paths = dict(self.db.execute("SELECT id, filename FROM path_file_table"))

    def absolute(self, name, path_id):
        return os.path.normpath(os.path.join(self.paths.get(path_id, "/"), name))

    def integrity(self):
        return self.db.execute("PRAGMA integrity_check").fetchone()[0]

    def counts(self):
        tables = [row[0] for row in self.db.execute(
            "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")]
        return {t: self.db.execute(f"SELECT count(*) FROM {t}").fetchone()[0] for t in tables}

    def commands(self):
        return self.db.execute("SELECT id, command, runtime FROM build_command_table").fetchall()

    def compiler_commands(self):
        """Rows of the compiler driver (the program's base name)."""
        return [(i, c) for i, c, _ in self.commands() if os.path.basename(c.split(" ", 1)[0]) in COMPILER_DRIVERS]

    def compiled(self):
        """(source, object) of every target of a compiler row made from a source."""
        drivers = {i for i, _ in self.compiler_commands()}
        rows = self.db.execute(
            "SELECT s.filename, s.path_file_id, t.filename, t.path_file_id, t.command_id FROM target_source_table r "
            "JOIN target_file_table t ON t.id = r.target_id JOIN source_file_table s ON s.id = r.source_id")
        return {(self.absolute(s, sp), self.absolute(t, tp)) for s, sp, t, tp, c in rows if c in drivers}

    def targets(self):
        return {self.absolute(n, p) for n, p in self.db.execute("SELECT filename, path_file_id FROM target_file_table")}

    def sources(self):
        return {self.absolute(n, p) for n, p in self.db.execute("SELECT filename, path_file_id FROM source_file_table")}

    def made_from(self, target):
        """Base names of the targets that any row of that file was made from."""
        ids = [i for i, n, p in self.db.execute("SELECT id, filename, path_file_id FROM target_file_table")
               if self.absolute(n, p) == target]
        names = set()
        for i in ids:
            for n, in self.db.execute(
                    "SELECT d.filename FROM target_target_table r JOIN target_file_table d "
                    "ON d.id = r.depend_target_id WHERE r.target_id = ?", (i,)):
                names.add(os.path.basename(n))
        return names


def files_under(folder, suffix):
    found = []
    for top, _, names in os.walk(folder):
        found += [os.path.join(top, n) for n in names if n.endswith(suffix)]
    return sorted(found)


def archive_members(archive):
    return set(run(["ar", "t", archive]).split())


class Checks:
    """Collects failed checks; each line says what was compared."""

    def __init__(self):
        self.failures = []

    def equal(self, what, got, expected):
        if got != expected:
            self.failures.append(f"{what}: {got!r} != {expected!r}")
        else:
            print(f"  ok   {what}")

    def subset(self, what, part, whole):
        missing = set(part) - set(whole)
        if missing:
            self.failures.append(f"{what}: missing {sorted(missing)}")
        else:
            print(f"  ok   {what}")

    def finish(self):
        for f in self.failures:
            print(f"  FAIL {f}")
        return 1 if self.failures else 0


def check_build_folder(checks, trace, folder, label):
    """Every object has a target row, every archive relates to its objects."""
    objects = files_under(folder, ".o")
    checks.subset(f"{label}: the {len(objects)} objects have target rows", objects, trace.targets())
    for archive in files_under(folder, ".a"):
        members = archive_members(archive)
        checks.subset(f"{label}: {os.path.relpath(archive, folder)} relates to its {len(members)} objects",
                      members, trace.made_from(archive))

"""Reading a libzul_env trace database back after a real build, and the
checks that the real-build comparisons share: file names made absolute with
the working directory of their row, the compiler rows with their sources and
objects, the targets of a build folder and what each archive was made from,
and the process tree of an strace -f log beside the commands' parents.
"""

import argparse
import collections
import hashlib
import os
import re
import shlex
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


def digests(folder):
    """sha256 of every object and library of a built folder, by relative name."""
    found = {}
    for top, _, names in os.walk(folder):
        for path in (os.path.join(top, n) for n in names):
            if re.search(r"\.(o|a|so(\.\d+)*)$", path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    found[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return found


def check_build_folder(checks, trace, folder, label):
    """Every object has a target row, every archive relates to its objects."""
    objects = files_under(folder, ".o")
    checks.subset(f"{label}: the {len(objects)} objects have target rows", objects, trace.targets())
    for archive in files_under(folder, ".a"):
        members = archive_members(archive)
        checks.subset(f"{label}: {os.path.relpath(archive, folder)} relates to its {len(members)} objects",
                      members, trace.made_from(archive))


def strace(log, command):
    return ["strace", "-f", "-qq", "-s", "65536", "-v", "-o", log,
            "-e", "trace=execve,clone,clone3,fork,vfork", "-e", "signal=none"] + command


def c_string(text):
    """A string as strace prints it (C escapes) as bytes decoded."""
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out += c.encode()
            i += 1
            continue
        n = text[i + 1]
        simple = {"n": b"\n", "t": b"\t", "r": b"\r", "v": b"\v", "f": b"\f", "\\": b"\\", '"': b'"', "'": b"'"}
        if n in simple:
            out += simple[n]
            i += 2
        elif n == "x":
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
        else:
            m = re.match(r"[0-7]{1,3}", text[i + 1:])
            out.append(int(m.group(0), 8))
            i += 1 + len(m.group(0))
    return out.decode(errors="replace")


STRING = re.compile(r'"((?:[^"\\]|\\.)*)"(\.\.\.)?')


def execve_words(rest):
    """The path and the argument vector of an execve line's arguments."""
    m = STRING.match(rest)
    path = c_string(m.group(1))
    at = m.end() + len(", [")
    argv = []
    while rest[at] != "]":
        m = STRING.match(rest, at)
        argv.append(c_string(m.group(1)))
        at = m.end()
        at += 2 if rest.startswith(", ", at) else 0
    return path, argv


def program_words(path, argv):
    """The words the started process itself sees: a script runs as its
    interpreter, with the script's path as the first argument."""
    try:
        with open(path, "rb") as f:
            head = f.readline(256)
    except OSError:
        return argv
    if not head.startswith(b"#!"):
        return argv
    interpreter = head[2:].decode(errors="replace").strip().split(None, 1)
    return interpreter + [path] + argv[1:]


def strace_calls(log):
    """(pid, call, arguments, result) of every successful call of an
    strace -f log, in the order of the log; a call that another process
    interrupted is split into an "unfinished" line and a "resumed" line of
    the same process."""
    pending = {}
    for line in open(log, errors="replace"):
        line = line.rstrip("\n")
        m = re.match(r"^(\d+) +(\w+)\((.*)$", line)
        resumed = re.match(r"^(\d+) +<\.\.\. (\w+) resumed>(.*)$", line)
        if m and line.endswith("<unfinished ...>"):
            pending[m.group(1)] = (m.group(2), m.group(3))
            continue
        if m:
            pid, call, rest = m.groups()
        elif resumed:
            pid, call = resumed.group(1), resumed.group(2)
            rest = pending.pop(pid, (call, ""))[1] + resumed.group(3)
        else:
            continue
        result = re.search(r"\) += (-?\d+)", rest)
        if result is None or int(result.group(1)) < 0:
            continue
        yield pid, call, rest, int(result.group(1))


def program_starts(log):
    """How often each program (by base name) was started in an strace log."""
    return collections.Counter(os.path.basename(execve_words(rest)[0])
                               for _, call, rest, _ in strace_calls(log) if call == "execve")


def compiler_parents(log):
    """(compiler words, starter words or None) for every successful compiler
    start of an strace log, in the order of the log. The starter is the
    nearest process up the tree that is not a shell line (sh -c) and whose
    words are those of a recorded command (is_recorded)."""
    current = {}  # pid -> the words of the program the process runs now
    parent = {}
    starts = []
    for pid, call, rest, result in strace_calls(log):
        if call in ("clone", "clone3", "fork", "vfork"):
            child = str(result)
            parent[child] = pid
            # The child may have started its program before strace printed
            # the parent's result: that program stays.
            current.setdefault(child, current.get(pid))
            continue
        if call != "execve":
            continue
        path, argv = execve_words(rest)
        before = current.get(pid)
        current[pid] = program_words(path, argv)
        if os.path.basename(path) in COMPILER_DRIVERS:
            chain = ([before] if before is not None else [])
            p = parent.get(pid)
            while p is not None:
                if current.get(p) is not None:
                    chain.append(current[p])
                p = parent.get(p)
            starts.append((current[pid], chain))
    return starts


def is_shell_line(words):
    return len(words) > 2 and os.path.basename(words[0]) == "sh" and words[1] == "-c"


def check_parents(checks, trace, log, label, first_id, last_id):
    """The compiler rows of ids first_id to last_id beside the starts of the
    strace log of the same commands."""
    rows = {i: (shlex.split(c), p) for i, c, p in trace.db.execute(
        "SELECT id, command, parent_id FROM build_command_table")}
    recorded = collections.Counter(tuple(w) for w, _ in rows.values())
    # Above the log's first process stands strace itself, with a row of its
    # own when its starter gave it one.
    outside = next((w for w, _ in rows.values() if os.path.basename(w[0]) == "strace" and log in w), None)
    expected = collections.Counter()
    for words, chain in compiler_parents(log):
        starter = next((w for w in chain if not is_shell_line(w) and recorded[tuple(w)] > 0), outside)
        expected[(tuple(words), tuple(starter) if starter else None)] += 1
    got = collections.Counter()
    for i, (words, parent_id) in rows.items():
        if first_id <= i <= last_id and os.path.basename(words[0]) in COMPILER_DRIVERS:
            got[(tuple(words), tuple(rows[parent_id][0]) if parent_id in rows else None)] += 1
    found = sum((got & expected).values())
    missing = sum((expected - got).values())
    extra = sum((got - expected).values())
    libtool = sum(n for (_, p), n in got.items() if p and "--mode=compile" in p)
    print(f"  {label}: {sum(expected.values())} compiler starts, {sum(got.values())} compiler rows, "
          f"{found} found with their parent, {missing} missing, {extra} extra; {libtool} started by libtool")
    checks.equal(f"{label}: every compiler row names the command that started it", (missing, extra), (0, 0))
    return libtool


def last_row(database):
    return Trace(database).db.execute("SELECT coalesce(max(id), 0) FROM build_command_table").fetchone()[0]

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

import collections
import hashlib
import os
import re
import shlex
import shutil
import sys

from trace_checks import (COMPILER_DRIVERS, Checks, Trace, arguments, check_build_folder, files_under,
                          make_database, run, traced_env)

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


def compiler_parents(log):
    """(compiler words, starter words or None) for every successful compiler
    start of an strace log, in the order of the log. The starter is the
    nearest process up the tree that is not a shell line (sh -c) and whose
    words are those of a recorded command (is_recorded)."""
    current = {}  # pid -> the words of the program the process runs now
    parent = {}
    pending = {}
    starts = []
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
        if call in ("clone", "clone3", "fork", "vfork"):
            child = result.group(1)
            parent[child] = pid
            current[child] = current.get(pid)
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


def bear_entries(folder, database):
    import json
    with open(database) as text:
        entries = json.load(text)
    return {(os.path.normpath(e["file"]), os.path.normpath(os.path.join(e["directory"], e["output"])))
            for e in entries}


def digests(folder):
    """sha256 of every object and library of a built folder, by relative name."""
    found = {}
    for top, _, names in os.walk(folder):
        for path in (os.path.join(top, n) for n in names):
            if re.search(r"\.(o|a|so(\.\d+)*)$", path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    found[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return found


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

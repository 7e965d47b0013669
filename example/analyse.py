#!/usr/bin/env python3
"""The main job on any project with a makefile, step by step.

    analyse.py [--prefix DIR] [--work DIR] PROJECT_FOLDER MAKE_FOLDER [MAKE_ARGUMENT ...]

1. recipe_loom walks the makefiles as a dry run (make -n) in MAKE_FOLDER
   with the make arguments (goals, variables, options such as -k) and
   writes the JSON of every makefile it runs;
2. params_from_json.py turns the compile lines of that JSON into
   macro_sieve's parameter file;
3. macro_sieve preprocesses every source of it through divuvazov;
4. the results are summed up: the sources analysed and failed (with the
   log lines of each failure), then the project's own architecture-
   dependent blocks and macro uses grouped by file, with their labels in
   words and the first line of each group of a block. Blocks in files
   outside PROJECT_FOLDER (system headers, mostly) are counted. Every file's detail goes to
   results.txt in the work folder.

--prefix is the install prefix (the folder that holds Workbay/; default
build/example/install, where scripts/example.sh installs). The layout of
the install tree comes from SW_LAYOUT (default
build/example/install_layout.sh). --work is the work folder, default
PREFIX/workspace/<name of PROJECT_FOLDER>: the JSON, the parameter file,
recipe_loom's log and the results go there; a run clears what an earlier
run left in it, and a folder that is not empty and not one of these is
refused.

In a CMake build tree (a CMakeCache.txt in MAKE_FOLDER) -k is added unless
the arguments hold -k, -S or their long forms: there make -n stops at the
first target that links another target's library, which a dry run never
makes.

Exit status: 0 when every step succeeded, 1 when the dry run ended with
a failure, a source failed or nothing could be analysed (the summary is
printed all the same), 2 for wrong arguments.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import params_from_json  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_PREFIX = os.path.join(TOP, "build", "example", "install")
DEFAULT_LAYOUT = os.path.join(TOP, "build", "example", "install_layout.sh")
# The file that marks a work folder as this script's.
MARK = ".shiftwise-work"
# What a run writes into the work folder, cleared by the next run.
WORK_ENTRIES = ("json", "logs", "tools", "results", "divuvazov_arguments.json", "divuvazov_arguments.log",
                "results.txt")
# The work folder name below tools/ (the parameter file's "scan type").
TOOL = "scan"
SUCCESS = "The makefile is parsed successfully."
KEEP_GOING = {"-k", "--keep-going"}
STOP = {"-S", "--no-keep-going", "--stop"}
LABEL_NAMES = {1: "x86", 2: "arm", 4: "other"}
SHAPES = {0: "#if", 1: "#if/#else", 2: "#if/#elif", 3: "#if/#elif/#else"}
# From this many sources on, macro_sieve's progress is shown while it runs.
PROGRESS_FROM = 20
# Log lines shown for one failed source.
FAILURE_LINES = 3
# Lines shown for the uses of one macro in a file.
MACRO_LINES = 10
LOG_HEADER = re.compile(r"^(?:\[[^\]]*\] ?)+")
LOG_LEVEL = re.compile(r"\[(CRITICAL|ERROR|WARNING|INFO|DEBUG)\]")
LOG_PROCESS = re.compile(r"\[ProcessID:(\d+)\]")
PREPROCESS_FILE = re.compile(r"^Preprocess file: (.*)\.$")


class UsageError(Exception):
    pass


def say(text=""):
    print(text, flush=True)


def count(number, one, many=None):
    return f"{number} {one if number == 1 else many or one + 's'}"


def parse_arguments(argv):
    prefix, work = None, None
    i = 0
    while i < len(argv) and argv[i].startswith("-"):
        word = argv[i]
        if word == "--":
            i += 1
            break
        if word in ("-h", "--help"):
            sys.stdout.write(__doc__)
            sys.exit(0)
        if word in ("--prefix", "--work") and i + 1 < len(argv):
            if word == "--prefix":
                prefix = argv[i + 1]
            else:
                work = argv[i + 1]
            i += 2
            continue
        raise UsageError(f"unknown option {word}")
    rest = argv[i:]
    if len(rest) < 2:
        raise UsageError("a project folder and the folder to run make in are needed")
    return prefix, work, rest[0], rest[1], rest[2:]


def read_layout(path):
    """The SW_* paths of the install tree's layout file."""
    layout = {}
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            match = re.match(r"^(SW_[A-Z0-9_]+)=(.*)$", line.rstrip("\n"))
            if match:
                layout[match.group(1)] = match.group(2)
    return layout


def folder(path, what):
    if not os.path.isdir(path):
        raise UsageError(f"{what} {path} is not a folder")
    return os.path.realpath(path)


def prepare_work(work):
    """Makes the work folder, or clears what an earlier run left in it; a
    folder that holds anything else is left alone."""
    if os.path.lexists(work) and not os.path.isdir(work):
        raise UsageError(f"the work folder {work} is not a folder")
    marked = os.path.isfile(os.path.join(work, MARK)) and not os.path.islink(os.path.join(work, MARK))
    if os.path.isdir(work) and os.listdir(work) and not marked:
        raise UsageError(f"the work folder {work} holds files of its own; name an empty or new one with --work")
    os.makedirs(work, exist_ok=True)
    # The mark is written where it stands, never through a link.
    mark = os.open(os.path.join(work, MARK), os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_NOFOLLOW | os.O_CLOEXEC,
                   0o644)
    with os.fdopen(mark, "w", encoding="utf-8") as handle:
        handle.write("made by scripts/analyse.sh; the next run clears what it wrote here\n")
    for entry in WORK_ENTRIES:
        path = os.path.join(work, entry)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        elif os.path.lexists(path):
            os.unlink(path)


def relative(path, project):
    rel = os.path.relpath(path, project)
    return path if rel.startswith("..") else rel


# Step 1: the dry run.

def is_cmake_tree(make_folder):
    return os.path.isfile(os.path.join(make_folder, "CMakeCache.txt"))


def failed_updates(log_file):
    """The targets recipe_loom's processes could not update, from its log."""
    found = []
    if os.path.isfile(log_file):
        with open(log_file, encoding="utf-8", errors="replace") as handle:
            for line in handle:
                message = LOG_HEADER.sub("", line.rstrip("\n"))
                if message.startswith("Update failed ") and message not in found:
                    found.append(message)
    return found


def dry_run(recipe_loom, project, make_folder, make_args, work):
    json_folder = os.path.join(work, "json")
    logs = os.path.join(work, "logs")
    os.makedirs(json_folder)
    os.makedirs(os.path.join(logs, "module_log"))
    added = []
    if is_cmake_tree(make_folder) and not any(word in KEEP_GOING | STOP for word in make_args):
        added = ["-k"]
    argv = [recipe_loom, "-n", "--dump-json", "--dump-json-dir", json_folder, "--source-dir", project,
            "--log-dir", logs, "-C", make_folder] + added + make_args
    keep_going = bool(added) or any(word in KEEP_GOING for word in make_args)
    say(f"[1/4] recipe_loom's dry run (make -n) in {make_folder}" +
        (f" with {' '.join(make_args)}" if make_args else ""))
    if added:
        say("      CMake build tree: -k added, as its make -n stops at the first target that links another "
            "target's library, which a dry run does not make")
    started = time.time()
    done = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, errors="replace")
    # The outcome line comes last; under -k the notices of targets without
    # a rule come before it.
    printed = [line for line in done.stdout.splitlines() if line.strip()]
    outcome = printed[-1].strip() if printed else ""
    log_file = os.path.join(logs, "module_log", "makefile.log")
    files = sorted(os.path.join(root, name) for root, _, names in os.walk(json_folder)
                   for name in names if name.endswith(".output.json"))
    makefiles = set()
    for path in files:
        with open(path, encoding="utf-8") as handle:
            makefiles.update(item.get("name") for item in json.load(handle).get("MakeFiles", []))
    for line in printed[:-1][:5]:
        say(f"      {line.strip()}")
    if len(printed) > 6:
        say(f"      ({len(printed) - 6} more lines)")
    say(f"      {outcome or '(no outcome line)'} ({time.time() - started:.1f} s)")
    say(f"      {count(len(makefiles), 'makefile')} read in {count(len(files), 'run')} of make; "
        f"JSON in {json_folder}")
    stopped = None
    if done.returncode != 0 or outcome != SUCCESS:
        stopped = outcome or f"recipe_loom ended with status {done.returncode}"
        say(f"      The dry run ended with a failure (status {done.returncode}); log: {log_file}")
        for line in failed_updates(log_file)[:5]:
            say(f"        {line}")
        if not keep_going:
            say("      With -k among the make arguments it goes on past a target that fails.")
    return json_folder, files, stopped, keep_going


# Step 3: macro_sieve, with its progress.

def run_macro_sieve(macro_sieve, param_file, total, cwd):
    """Runs macro_sieve; returns its result codes in entry order, the text
    it printed after them (an error), its exit status and process id."""
    say(f"[3/4] macro_sieve over {total} sources")
    show = total >= PROGRESS_FROM
    terminal = sys.stdout.isatty()
    process = subprocess.Popen([macro_sieve, param_file], cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE)
    text, codes, shown, started = b"", [], 0, time.time()
    while True:
        chunk = os.read(process.stdout.fileno(), 4096)
        if not chunk:
            break
        text += chunk
        *done, text = text.split(b";")
        for code in done:
            codes.append(code.decode("utf-8", "replace"))
        if show and codes:
            failed = sum(code != "0" for code in codes)
            line = f"      {len(codes)} of {total} done, {failed} failed ({time.time() - started:.0f} s)"
            if terminal:
                sys.stdout.write("\r" + line)
                sys.stdout.flush()
            elif len(codes) * 10 // total > shown * 10 // total:
                say(line)
            shown = len(codes)
    process.stdout.close()
    status = process.wait()
    if show and terminal:
        sys.stdout.write("\n")
    rest = text.decode("utf-8", "replace")
    failed = sum(code != "0" for code in codes)
    say(f"      {len(codes)} of {total} done, {failed} failed ({time.time() - started:.1f} s)" +
        (f"; result codes {''.join(code + ';' for code in codes)}" if total < PROGRESS_FROM else ""))
    if rest or status != 0:
        say(f"      macro_sieve ended with status {status}: {rest or 'no text'}")
    return codes, rest, status, process.pid


def divuvazov_log(layout, prefix):
    """The file divuvazov logs into: the installed configuration's
    "logPath" and "logFile" (macro_sieve's start-up sets the first)."""
    config = os.path.join(prefix, layout["SW_DIVUVAZOV_DIR"], "conf", "DivuvazovLogCfg.json")
    try:
        with open(config, encoding="utf-8") as handle:
            data = json.load(handle)
        return os.path.join(data["logPath"], data["logFile"])
    except (OSError, ValueError, KeyError, TypeError):
        return None


def log_sections(log_file, offset, pid):
    """The lines macro_sieve's process wrote, per source: a list of
    (source, [(level, message)]) in the order of the runs."""
    sections = []
    if not log_file or not os.path.isfile(log_file):
        return sections
    with open(log_file, "rb") as handle:
        if os.path.getsize(log_file) >= offset:
            handle.seek(offset)
        for raw in handle:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            process = LOG_PROCESS.search(line)
            if not process or int(process.group(1)) != pid:
                continue
            level = LOG_LEVEL.search(line)
            message = LOG_HEADER.sub("", line)
            started = PREPROCESS_FILE.match(message)
            if started:
                sections.append((started.group(1), []))
            elif sections:
                sections[-1][1].append((level.group(1) if level else "", message))
    return sections


def failure_lines(lines):
    """The lines that tell why a run failed: its errors, each after the
    include trace in front of it; warnings when there is no error."""
    shown, trace = [], []
    for level, message in lines:
        if message.startswith("In file included from"):
            trace.append(message)
        elif level in ("ERROR", "CRITICAL"):
            shown.append(message + (f" ({'; '.join(trace)})" if trace else ""))
            trace = []
        else:
            trace = []
    if not shown:
        shown = [message for level, message in lines if level == "WARNING"]
    return shown


# Step 4: the summary.

def label(bits):
    names = [LABEL_NAMES.get(bit, str(bit)) for bit in sorted(bits or [])]
    if not names:
        return "no platform"
    if len(names) == 1:
        return names[0] + " only"
    return ", ".join(names[:-1]) + " and " + names[-1]


def source_lines(path, cache):
    if path not in cache:
        try:
            with open(path, encoding="utf-8", errors="replace") as handle:
                cache[path] = handle.read().splitlines()
        except OSError:
            cache[path] = []
    return cache[path]


def line_text(path, number, cache):
    lines = source_lines(path, cache)
    if not isinstance(number, int) or not 0 < number <= len(lines):
        return ""
    text = " ".join(lines[number - 1].split())
    return text if len(text) <= 100 else text[:97] + "..."


def inside(path, project):
    return path == project or path.startswith(project.rstrip("/") + "/")


def collect(result_files, project):
    """The blocks and macro uses of every result, each once: the project's
    own by file, and the blocks outside it counted."""
    blocks, macros, outside, outside_macros = {}, {}, set(), set()
    for path in result_files:
        with open(path, encoding="utf-8") as handle:
            data = json.load(handle)
        for in_file in data.get("blockListInFile") or []:
            for block in in_file.get("blockList") or []:
                name = block.get("fileName") or in_file.get("fileName")
                key = (block.get("startLine"), block.get("endLine"), block.get("blockType"),
                       tuple(block.get("elifLine") or []), block.get("elseLine"),
                       tuple(block.get("archType") or []), tuple(block.get("elseType") or []))
                if inside(name, project):
                    blocks.setdefault(name, set()).add(key)
                else:
                    outside.add((name, key[0], key[1]))
        for use in data.get("usedMacroList") or []:
            name = use.get("fileName")
            key = (use.get("macroLine"), use.get("macroName"), tuple(use.get("archType") or []))
            if inside(name, project):
                macros.setdefault(name, set()).add(key)
            else:
                outside_macros.add((name,) + key)
    return blocks, macros, outside, outside_macros


def in_line_order(found):
    """Blocks or macro uses by their first line (a missing number first)."""
    return sorted(found, key=lambda item: (item[0] or 0, repr(item)))


def summary(project, entries, codes, rest, status, sections, log_file, stopped, keep_going, work):
    say()
    say("Summary")
    if stopped:
        say(f"  The dry run ended with a failure ({stopped}): " +
            ("it went on past the targets that failed (-k), and the sources below are those of every compile "
             "line it found." if keep_going else
             "it stopped there, and the sources below are those of the compile lines found up to there."))
    by_source = {}
    for source, lines in sections:
        by_source.setdefault(source, []).append(lines)
    analysed, failed, results = [], [], []
    for n, (name, entry) in enumerate(entries):
        code = codes[n] if n < len(codes) else None
        lines = by_source.get(entry[0], [])
        own = lines.pop(0) if lines else []
        if code == "0":
            analysed.append(name)
            result = os.path.join(entry[5], os.path.splitext(os.path.basename(entry[0]))[0] + ".json")
            if os.path.isfile(result):
                results.append(result)
        elif code is not None:
            failed.append((name, failure_lines(own)))
    not_run = len(entries) - len(codes)
    say(f"  Sources: {len(analysed)} analysed, {len(failed)} failed" +
        (f", {not_run} not run (macro_sieve ended with status {status}: {rest.strip() or 'no text'})"
         if not_run else "") + f" (of {len(entries)})")
    for name, lines in failed:
        say(f"    failed {relative(name, project)}:")
        for line in lines[:FAILURE_LINES] or [f"no error line in {log_file}"]:
            say(f"      {line}")
        if len(lines) > FAILURE_LINES:
            say(f"      ({len(lines) - FAILURE_LINES} more lines in {log_file})")

    blocks, macros, outside, outside_macros = collect(results, project)
    files = sorted(set(blocks) | set(macros))
    block_count = sum(len(found) for found in blocks.values())
    macro_count = sum(len(found) for found in macros.values())
    say(f"  In the project: {count(block_count, 'architecture-dependent block')} and "
        f"{count(macro_count, 'use')} of architecture macros in {count(len(files), 'file')}")
    others = len({name for name, _, _ in outside})
    say(f"  Outside it: {count(len(outside), 'block')} in {count(others, 'file')}" +
        (f" and {count(len(outside_macros), 'macro use')}" if outside_macros else "") +
        f", not listed (each result's detail: {os.path.join(work, 'results.txt')})")
    cache = {}
    for name in files:
        say()
        say(f"  {relative(name, project)}")
        for start, end, shape, elifs, else_line, arch, else_arch in in_line_order(blocks.get(name, ())):
            text = f"    lines {start}-{end} {SHAPES.get(shape, f'shape {shape}')}: {label(arch)}"
            if else_line is not None:
                text += f"; its #else: {label(else_arch)}"
            say(text)
            for number in (start,) + elifs + ((else_line,) if else_line is not None else ()):
                say(f"      {number}: {line_text(name, number, cache)}")
        uses = {}
        for line, macro, arch in in_line_order(macros.get(name, ())):
            uses.setdefault((macro, arch), []).append(line)
        for (macro, arch), lines in sorted(uses.items(), key=lambda use: (use[1][0] or 0, use[0])):
            shown = ", ".join(str(line) for line in lines[:MACRO_LINES])
            more = f" and {len(lines) - MACRO_LINES} more" if len(lines) > MACRO_LINES else ""
            say(f"    macro {macro}: {label(arch)}; {'line' if len(lines) == 1 else 'lines'} {shown}{more}")
    return len(analysed), len(failed), not_run


def main(argv):
    # Output cut short by a pager or head ends the run quietly.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    try:
        prefix, work, project, make_folder, make_args = parse_arguments(argv[1:])
        layout_file = os.environ.get("SW_LAYOUT") or DEFAULT_LAYOUT
        if not os.path.isfile(layout_file):
            raise UsageError(f"no install layout {layout_file}: run bash scripts/example.sh first, or set "
                             "SW_LAYOUT to <build folder>/install_layout.sh")
        layout = read_layout(layout_file)
        prefix = os.path.realpath(prefix or DEFAULT_PREFIX)
        tool = os.path.join(prefix, layout["SW_TOOL_DIR"])
        recipe_loom = os.path.join(tool, layout["SW_RECIPE_LOOM"])
        macro_sieve = os.path.join(tool, layout["SW_MACRO_SIEVE"])
        installed = os.path.join(prefix, layout["SW_DIVUVAZOV_DIR"])
        for program in (recipe_loom, macro_sieve):
            if not os.access(program, os.X_OK):
                raise UsageError(f"no installed {os.path.basename(program)} in {prefix}: run bash scripts/example.sh "
                                 "first, or name the install prefix with --prefix")
        project = folder(project, "the project folder")
        make_folder = folder(make_folder, "the folder to run make in")
        work = os.path.abspath(work or os.path.join(prefix, "workspace", os.path.basename(project)))
        prepare_work(work)
    except UsageError as error:
        sys.stderr.write(f"analyse: {error}\n"
                         "usage: analyse.sh [--prefix DIR] [--work DIR] PROJECT_FOLDER MAKE_FOLDER "
                         "[MAKE_ARGUMENT ...]\n")
        return 2

    json_folder, files, stopped, keep_going = dry_run(recipe_loom, project, make_folder, make_args, work)

    param_file = os.path.join(work, "divuvazov_arguments.json")
    results = os.path.join(work, "results")
    say(f"[2/4] macro_sieve's parameter file {param_file}")
    if not files:
        say("      recipe_loom wrote no JSON: nothing to analyse")
        return 1
    os.makedirs(os.path.join(work, "tools", TOOL))
    os.makedirs(results)
    os.symlink(installed, os.path.join(work, "tools", TOOL, layout["SW_DIVUVAZOV"]))
    try:
        found = params_from_json.write_parameter_file(json_folder, work, TOOL, results, param_file, project)
    except params_from_json.ParameterFileError as error:
        say(f"      {error}")
        return 1
    say(f"      {count(found['compile_lines'], 'compile line')} name {count(found['sources'], 'source')}: "
        f"{count(found['entries'], 'entry', 'entries')} (one per distinct compile of a source)")
    say(f"      what the file cannot carry: {found['log_file']} ({count(found['log_lines'], 'line')})")
    with open(param_file, encoding="utf-8") as handle:
        entries = list(json.load(handle).items())
    if not entries:
        say("      no compile line names a source that is there: nothing to analyse")
        return 1

    log_file = divuvazov_log(layout, prefix)
    offset = os.path.getsize(log_file) if log_file and os.path.isfile(log_file) else 0
    codes, rest, status, pid = run_macro_sieve(macro_sieve, param_file, len(entries), make_folder)
    log_file = divuvazov_log(layout, prefix) or log_file
    sections = log_sections(log_file, offset, pid)

    details = os.path.join(work, "results.txt")
    say(f"[4/4] the results in {results}")
    say(f"      every file's blocks and macros in words: {details}")
    with open(details, "x", encoding="utf-8") as handle:
        subprocess.run(["bash", os.path.join(TOP, "example", "show_results.sh"), results, project],
                       stdin=subprocess.DEVNULL, stdout=handle, check=False)
    analysed, failed, not_run = summary(project, entries, codes, rest, status, sections, log_file, stopped,
                                        keep_going, work)
    return 1 if stopped or failed or not_run or not analysed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

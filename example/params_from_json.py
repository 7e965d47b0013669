#!/usr/bin/env python3
"""Writes the macro_sieve parameter file from recipe_loom's JSON files.

    params_from_json.py JSON_FOLDER WORKSPACE TOOL_NAME RESULTS_FOLDER PARAM_FILE [PROJECT]

Every "*.output.json" below JSON_FOLDER is read, and every recorded command
of its "Targets" is cut into its simple commands. Each run of a C or C++
compiler among them (gcc, cc, g++, clang, with a cross prefix or a version
suffix, with or without -c, also behind libtool's compile mode) names its C,
C++ and assembler sources (.c, .cc, .cpp, .cxx, .C, .S, .sx); each distinct
compile of a source is one entry, with:

- the include folders of the command: -iquote, -I, -isystem and -idirafter
  in that order, relative ones taken against the folder the command runs in
  (the record's "makedir", or where a "cd" of the same line went);
- as definitions, every macro whose definition differs from the host's
  default set once the command's flags that change predefined macros (-D,
  -U, -O, -f, -m, -std=, -ansi, -pthread, -undef) and its forced includes
  (-include, -imacros) are given, function-like ones as NAME(params)=VALUE.
  The host's gcc is asked once for each distinct set of them
  ("gcc -x LANG FLAGS -dM -E /dev/null", in the command's folder), and once
  for its defaults in C and in C++, the two sets divuvazov starts from.

What the parameter file cannot say goes to its log (PARAM_FILE with ".log"
in place of ".json"), one line per source: the macros that the flags remove
(-U, -fno-PIE removes __pie__, -mno-sse __SSE__), which divuvazov keeps as
the host defines them; a definition whose value holds a back-quote (which
divuvazov would run as a command) unless the command's own -D gave it; a
compile whose flags the host's gcc refuses (its -D texts are carried then);
a source that is not there. Results of a source go to
RESULTS_FOLDER/<its folder below PROJECT>, those of its second and later
compiles to RESULTS_FOLDER/<folder>/<file name>.<n>, and those of a second
source with the same stem in one folder (a.S beside a.c) to
RESULTS_FOLDER/<folder>/<file name>; a source outside PROJECT has its whole
folder path below RESULTS_FOLDER/outside-the-project (PROJECT defaults to
the common folder of all sources). Prints the path of the parameter file.
"""
import concurrent.futures
import glob
import json
import os
import re
import shlex
import subprocess
import sys

COMPILER = re.compile(r"^(?:.*-)?(?:gcc|cc|g\+\+|c\+\+|clang|clang\+\+)(?:-[0-9.]+)?$")
# Words in front of a command that start none (shell keywords, wrappers).
LEADING_WORDS = {"then", "else", "elif", "do", "if", "{", "!", "exec", "time", "ccache", "distcc"}
# The language gcc reads a source in, by its extension.
SOURCE_LANGUAGES = {".c": "c", ".cc": "c++", ".cpp": "c++", ".cxx": "c++", ".C": "c++",
                    ".S": "assembler-with-cpp", ".sx": "assembler-with-cpp"}
# The extensions that divuvazov reads in C++ mode; every other source in C mode.
ENGINE_CXX = (".cpp", ".cxx", ".cc", ".cx")
# gcc options whose argument is the next word (when not joined to them).
OPTIONS_WITH_ARGUMENT = {"-o", "-MF", "-MT", "-MQ", "-Xlinker", "-Xassembler", "-Xpreprocessor", "-T", "-u",
                         "-z", "-aux-info", "-iprefix", "-iwithprefix", "-iwithprefixbefore", "-imultilib",
                         "-isysroot", "--param", "-L", "-l", "-e"}
INCLUDE_FOLDER_OPTIONS = ("-iquote", "-I", "-isystem", "-idirafter")
# Flags that change what the compiler predefines, as written on the line.
PREDEFINE_WORDS = {"-ansi", "-pthread", "-undef", "-nostdinc"}
PREDEFINE_PREFIXES = ("-O", "-f", "-m", "-std=")
# -f options that load code into the compiler, which the road never runs.
REFUSED_PREFIXES = ("-fplugin",)
QUERY_JOBS = 4
# The results folder's folder for the sources outside the project.
OUTSIDE = "outside-the-project"


# Stand-ins for the bytes of a command substitution that would otherwise
# split a word (blanks, ;&|()), put back once the words are cut.
SHIELDED = {c: chr(0xE000 + i) for i, c in enumerate(" \t;&|()")}
UNSHIELDED = {v: k for k, v in SHIELDED.items()}


def shield_substitutions(text):
    """The text with the blanks and operators inside `...` and $(...)
    (outside single quotes) replaced by stand-ins: a substitution is part of
    its word, as the shell reads it."""
    out, i, quote = [], 0, None
    while i < len(text):
        c = text[i]
        if quote == "'":
            quote = None if c == "'" else quote
        elif c == "'" and quote is None:
            quote = c
        elif c == '"':
            quote = None if quote == '"' else '"'
        elif c == "\\" and i + 1 < len(text):
            out.append(text[i:i + 2])
            i += 2
            continue
        elif c == "`" or text.startswith("$(", i):
            end = text.find("`", i + 1) if c == "`" else i + 1
            if c != "`":
                depth = 0
                while end < len(text):
                    depth += {"(": 1, ")": -1}.get(text[end], 0)
                    if depth == 0:
                        break
                    end += 1
            if end < 0 or end >= len(text):
                end = len(text) - 1
            out.append("".join(SHIELDED.get(b, b) for b in text[i:end + 1]))
            i = end + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def simple_commands(text):
    """The simple commands of a shell line, each as its list of words:
    split at ;, &, |, parentheses and line ends outside quotes and command
    substitutions."""
    shielded = shield_substitutions(text.replace("\\\n", " ").replace("\n", ";"))
    lexer = shlex.shlex(shielded, posix=True, punctuation_chars=";&|()")
    lexer.whitespace_split = True
    commands, words = [], []
    try:
        for token in lexer:
            if token and all(c in ";&|()" for c in token):
                commands.append(words)
                words = []
            else:
                words.append("".join(UNSHIELDED.get(b, b) for b in token))
    except ValueError:  # an unclosed quote: the words read so far count
        pass
    commands.append(words)
    return [words for words in commands if words]


def compiler_words(words):
    """The words of a compiler run from its compiler on, or None."""
    words = list(words)
    if words:
        words[0] = words[0].lstrip("@+-")
    while words and (words[0] in LEADING_WORDS or re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", words[0])):
        words.pop(0)
    if not words:
        return None
    if any(os.path.basename(w) == "libtool" for w in words[:2]) and "--mode=compile" in words:
        rest = words[words.index("--mode=compile") + 1:]
        while rest and rest[0].startswith("-"):
            rest.pop(0)
        words = rest
    if words and COMPILER.match(os.path.basename(words[0])):
        return words
    return None


class Compile:
    """One compiler run: its folder, sources, include folders and the flags
    that change the predefined macros."""

    def __init__(self, cwd):
        self.cwd = cwd
        self.sources = []          # (path, gcc's language)
        self.folders = {option: [] for option in INCLUDE_FOLDER_OPTIONS}
        self.predefine = []        # flags in their order, joined to their values
        self.forced = []           # -include FILE, -imacros FILE, in their order
        self.definitions = {}      # NAME -> the last -D text of it on the line
        self.refused = []          # flags left out of the question

    def include_folders(self):
        folders = []
        for option in INCLUDE_FOLDER_OPTIONS:
            for folder in self.folders[option]:
                path = os.path.normpath(os.path.join(self.cwd, folder))
                if path not in folders:
                    folders.append(path)
        return folders

    def query_flags(self):
        """What the host's gcc is given besides the language and /dev/null:
        the include folders (a forced include's own includes need them),
        the flags and the forced includes."""
        flags = []
        for option in INCLUDE_FOLDER_OPTIONS:
            flags += [option + folder for folder in self.folders[option]]
        return flags + self.predefine + self.forced


# Automake names a source as `test -f 'a.c' || echo '$(srcdir)/'`a.c (also
# in the $(...) form), so that it is found in the build folder or else in
# the source folder; the quotes are gone once the words are cut.
SOURCE_TEST = re.compile(r"^(?:`test -f (\S+) \|\| echo (\S*)`|\$\(test -f (\S+) \|\| echo (\S*)\))(.*)$")


def resolve_source_test(word, cwd):
    """A source word with automake's test in front as the shell would
    resolve it, without a shell: the echoed folder when the tested file is
    not in the command's folder. Any other word as it stands."""
    match = SOURCE_TEST.match(word)
    if not match:
        return word
    tested, echoed = (match.group(1), match.group(2)) if match.group(1) else (match.group(3), match.group(4))
    return ("" if os.path.isfile(os.path.join(cwd, tested)) else echoed) + match.group(5)


def parse_compile(words, cwd):
    """The Compile of a compiler run's words (compiler first), or None
    when it names no source (a link of objects only, -E, -M)."""
    found = Compile(cwd)
    language = None
    i = 1
    while i < len(words):
        word = words[i]

        def value(option):
            """The option's value, joined to it or the next word."""
            nonlocal i
            if len(word) > len(option):
                return word[len(option):]
            i += 1
            return words[i] if i < len(words) else ""

        if word in ("-E", "-M", "-MM"):
            return None
        if word.startswith("-x"):
            language = value("-x")
            language = None if language == "none" else language
        elif any(word.startswith(option) for option in INCLUDE_FOLDER_OPTIONS):
            option = next(o for o in sorted(INCLUDE_FOLDER_OPTIONS, key=len, reverse=True) if word.startswith(o))
            folder = value(option)
            if folder:
                found.folders[option].append(folder)
        elif word.startswith("-D") or word.startswith("-U"):
            text = value(word[:2])
            if text:
                found.predefine.append(word[:2] + text)
                if word[:2] == "-D":
                    found.definitions[text.split("=", 1)[0].split("(", 1)[0]] = text
        elif word in ("-include", "-imacros"):
            i += 1
            if i < len(words):
                found.forced += [word, words[i]]
        elif word in OPTIONS_WITH_ARGUMENT:
            i += 1
        elif word.startswith(REFUSED_PREFIXES):
            found.refused.append(word)
        elif word in PREDEFINE_WORDS or word.startswith(PREDEFINE_PREFIXES):
            found.predefine.append(word)
        elif not word.startswith("-"):
            word = resolve_source_test(word, cwd)
            source_language = language or SOURCE_LANGUAGES.get(os.path.splitext(word)[1])
            if source_language in ("c", "c++", "assembler-with-cpp"):
                found.sources.append((os.path.normpath(os.path.join(cwd, word)), source_language))
        i += 1
    return found if found.sources else None


def compiles_of(command, makedir):
    """The compiles of one recorded command; a "cd" of the line moves the
    folder of the commands after it."""
    cwd = makedir
    result = []
    for words in simple_commands(command):
        if words[0] == "cd" and len(words) == 2:
            cwd = os.path.normpath(os.path.join(cwd, words[1]))
            continue
        compiler = compiler_words(words)
        if compiler:
            found = parse_compile(compiler, cwd)
            if found:
                result.append(found)
    return result


def parse_macros(listing):
    """gcc -dM's lines as NAME -> (NAME with its parameters, value)."""
    macros = {}
    for line in listing.splitlines():
        if not line.startswith("#define "):
            continue
        head, _, value = line[len("#define "):].partition(" ")
        name = head.split("(", 1)[0]
        if name:
            macros[name] = (head, value)
    return macros


def ask_gcc(language, flags, cwd):
    """The macros gcc predefines for the flags, or the first line of its
    complaint."""
    argv = ["gcc", "-x", language] + flags + ["-dM", "-E", "/dev/null"]
    try:
        done = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              errors="surrogateescape", timeout=120)
    except (OSError, subprocess.TimeoutExpired) as error:
        return None, str(error)
    if done.returncode != 0:
        lines = [line for line in done.stderr.splitlines() if line.strip()]
        return None, lines[0] if lines else f"gcc ended with {done.returncode}"
    return parse_macros(done.stdout), None


def definition_text(head, value):
    return f"{head}={value}"


def carried_macros(found, language, answers, defaults):
    """The definitions of one compile, and the lines for the log."""
    macros, complaint = answers[(found.cwd, language, tuple(found.query_flags()))]
    notes = [f"left out of the question to gcc: {' '.join(found.refused)}"] if found.refused else []
    if macros is None:
        notes.append(f"gcc refuses the flags ({complaint}); only the -D definitions are carried")
        return sorted(set(found.definitions.values())), notes
    definitions, quoted = [], []
    for name, (head, value) in sorted(macros.items()):
        if defaults.get(name) == (head, value):
            continue
        text = definition_text(head, value)
        if "`" in text:
            given = found.definitions.get(name)
            if given is not None and parse_given(given) == (head, value):
                definitions.append(given)
            else:
                quoted.append(name)
            continue
        definitions.append(text)
    removed = sorted(name for name in defaults if name not in macros)
    if removed:
        notes.append("the flags remove " + " ".join(removed) +
                     " (not carried: divuvazov keeps the host's definitions)")
    if quoted:
        notes.append("not carried, their values hold a back-quote that divuvazov would run: " + " ".join(quoted))
    return definitions, notes


def parse_given(text):
    """A -D text as gcc -dM lists the macro it defines."""
    head, equals, value = text.partition("=")
    return head, value if equals else "1"


def results_folder(results, source, project):
    """Where the results of a source go: its folder below the project, or,
    for a source outside the project, its whole path below
    "outside-the-project", so that no result lands outside RESULTS_FOLDER."""
    relative = os.path.relpath(os.path.dirname(source), project)
    if relative == ".." or relative.startswith("../"):
        relative = os.path.join(OUTSIDE, os.path.dirname(source).lstrip("/"))
    return os.path.normpath(os.path.join(results, relative))


class ParameterFileError(Exception):
    """Why no parameter file could be written."""


def write_parameter_file(json_folder, workspace, tool, results, param_file, project=None):
    """Writes the parameter file and its log; returns what was found: the
    JSON files read, the distinct recipe lines that compile, the sources
    they name and the entries written."""
    files = sorted(glob.glob(os.path.join(json_folder, "**", "*.output.json"), recursive=True))
    if not files:
        raise ParameterFileError(f"no JSON files below {json_folder}")
    compiles = []
    # The recipe lines that compile, each once: the JSON lists a line under
    # every target it updates (an object and its source).
    compile_lines = set()
    for path in files:
        with open(path, encoding="utf-8") as handle:
            data = json.load(handle)
        for record in data.get("Targets", []):
            for info in record.get("info", []):
                if info.get("command"):
                    makedir = record.get("makedir", os.getcwd())
                    found = compiles_of(info["command"], makedir)
                    if found:
                        compile_lines.add((makedir, info["command"]))
                    compiles += found

    questions = {(found.cwd, language, tuple(found.query_flags()))
                 for found in compiles for _, language in found.sources}
    with concurrent.futures.ThreadPoolExecutor(QUERY_JOBS) as pool:
        asked = {key: pool.submit(ask_gcc, key[1], list(key[2]), key[0]) for key in sorted(questions)}
        baseline = {mode: pool.submit(ask_gcc, mode, [], "/") for mode in ("c", "c++")}
        answers = {key: future.result() for key, future in asked.items()}
        defaults = {}
        for mode, future in baseline.items():
            macros, complaint = future.result()
            if macros is None:
                raise ParameterFileError(f"gcc gives no predefined macros for {mode}: {complaint}")
            defaults[mode] = macros

    all_sources = sorted({source for found in compiles for source, _ in found.sources})
    if project is None:
        project = os.path.commonpath([os.path.dirname(s) for s in all_sources] or ["/"])
    entries, seen, log, count, missing = {}, set(), [], {}, set()
    # The result files of a source are named by its stem in its folder:
    # a second source of the same stem there (a.c beside a.S) gets a folder
    # of its own, as a second compile of one source does.
    stems = {}
    # By source path; the compiles of one source in the order of the lines.
    runs = sorted(((source, n, language, found) for n, found in enumerate(compiles)
                   for source, language in found.sources), key=lambda run: (run[0], run[1]))
    for source, _, language, found in runs:
        if not os.path.isfile(source):
            if source not in missing:
                missing.add(source)
                log.append(f"{source}: not there when the parameter file was written; left out")
            continue
        mode = "c++" if source.endswith(ENGINE_CXX) else "c"
        definitions, notes = carried_macros(found, language, answers, defaults[mode])
        includes = found.include_folders()
        key = (source, tuple(includes), tuple(definitions))
        if key in seen:
            continue
        seen.add(key)
        count[source] = count.get(source, 0) + 1
        out = results_folder(results, source, project)
        name = source
        stem = (out, os.path.splitext(os.path.basename(source))[0])
        if count[source] > 1:
            out = os.path.join(out, f"{os.path.basename(source)}.{count[source]}")
            name = f"{source} ({count[source]})"
        elif stems.setdefault(stem, source) != source:
            out = os.path.join(out, os.path.basename(source))
        entries[name] = [source, includes, definitions, workspace, tool, out]
        log += [f"{name}: {note}" for note in notes]
    with open(param_file, "w", encoding="utf-8") as handle:
        json.dump(entries, handle, indent=2)
        handle.write("\n")
    log_file = (param_file[:-len(".json")] if param_file.endswith(".json") else param_file) + ".log"
    with open(log_file, "w", encoding="utf-8") as handle:
        handle.writelines(line + "\n" for line in log)
    return {"json_files": len(files), "compile_lines": len(compile_lines), "sources": len(all_sources),
            "entries": len(entries), "log_file": log_file, "log_lines": len(log)}


def main(argv):
    if len(argv) not in (6, 7):
        sys.stderr.write(__doc__)
        return 2
    json_folder, workspace, tool, results, param_file = argv[1:6]
    try:
        write_parameter_file(json_folder, workspace, tool, results, param_file, argv[6] if len(argv) == 7 else None)
    except ParameterFileError as error:
        sys.stderr.write(f"{error}\n")
        return 1
    print(param_file)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

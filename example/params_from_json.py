#!/usr/bin/env python3
"""Writes the macro_sieve parameter file from recipe_loom's JSON files.

    params_from_json.py JSON_FOLDER WORKSPACE TOOL_NAME RESULTS_FOLDER PARAM_FILE [PROJECT]

Every "*.output.json" below JSON_FOLDER is read. Each source file listed in
"SourceFiles" gets one entry, built from the recorded command of its record
in "Targets": the include folders (-I, relative ones taken against the
record's "makedir") and the definitions (-D) of that compile command, in the
order the command gives them. A source compiled by several commands takes
the first one. Results of a source go to RESULTS_FOLDER/<its folder below
PROJECT> (PROJECT defaults to the common folder of all sources).
"""
import glob
import json
import os
import shlex
import sys


def options_of(command, makedir):
    """The include folders and definitions of one compile command."""
    try:
        words = shlex.split(command)
    except ValueError:
        words = command.split()
    includes, defines = [], []
    i = 0
    while i < len(words):
        word = words[i]
        for flag, into in (("-I", includes), ("-D", defines)):
            if word.startswith(flag):
                value = word[len(flag):]
                if not value and i + 1 < len(words):
                    i += 1
                    value = words[i]
                if value:
                    if flag == "-I":
                        value = os.path.normpath(os.path.join(makedir, value))
                    if value not in into:
                        into.append(value)
                break
        i += 1
    return includes, defines


def main(argv):
    if len(argv) not in (6, 7):
        sys.stderr.write(__doc__)
        return 2
    json_folder, workspace, tool, results, param_file = argv[1:6]
    records = {}
    sources = []
    files = sorted(glob.glob(os.path.join(json_folder, "**", "*.output.json"), recursive=True))
    if not files:
        sys.stderr.write(f"no JSON files below {json_folder}\n")
        return 1
    for path in files:
        with open(path, encoding="utf-8") as handle:
            data = json.load(handle)
        for source in data.get("SourceFiles", []):
            if source["name"] not in sources:
                sources.append(source["name"])
        for record in data.get("Targets", []):
            for info in record.get("info", []):
                if info.get("command") and " -c" in " " + info["command"]:
                    records.setdefault(record["target"], (info["command"], record["makedir"]))
    compiled = sorted(s for s in sources if s in records and s.endswith((".c", ".cc", ".cpp", ".cxx", ".C")))
    project = argv[6] if len(argv) == 7 else os.path.commonpath([os.path.dirname(s) for s in compiled] or ["/"])
    entries = {}
    for source in compiled:
        command, makedir = records[source]
        includes, defines = options_of(command, makedir)
        out = os.path.normpath(os.path.join(results, os.path.relpath(os.path.dirname(source), project)))
        entries[source] = [source, includes, defines, workspace, tool, out]
    with open(param_file, "w", encoding="utf-8") as handle:
        json.dump(entries, handle, indent=2)
        handle.write("\n")
    print(param_file)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

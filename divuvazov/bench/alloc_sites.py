#!/usr/bin/env python3
"""Allocation sites of one callgrind profile.

Reads a callgrind output file recorded with "--separate-callers8=malloc" and
prints, per call site, how many times it called malloc and the instructions
spent in those calls. The site of an allocation is the first frame of its
chain outside the allocator and the standard library (operator new,
std::string's growth, make_shared...), so a string that grows inside
TokenScanner::ParseIdentifier counts for ParseIdentifier.

    alloc_sites.py CALLGRIND_OUT [TOP]
"""
import re
import sys

PLUMBING = re.compile(r"^(malloc|operator new|std::|__gnu_cxx::|void std::|__libc|_int_malloc|"
                      r"\?\?\?|0x[0-9a-f]+$)")


def site_of(context):
    frames = context.split("'")
    for frame in frames[1:]:
        if not PLUMBING.match(frame):
            frame = frame.replace("(anonymous namespace)", "{anonymous}")
            return re.sub(r"\(.*$", "", frame) or frame
    return frames[-1]


def main():
    path = sys.argv[1]
    top = int(sys.argv[2]) if len(sys.argv) > 2 else 25
    names = {}
    calls = {}
    cost = {}
    target = None
    pending = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("cfn="):
                m = re.match(r"cfn=\((\d+)\)(?: (.*))?", line.rstrip("\n"))
                if m.group(2) is not None:
                    names[m.group(1)] = m.group(2)
                target = names.get(m.group(1), "")
            elif line.startswith("fn="):
                m = re.match(r"fn=\((\d+)\)(?: (.*))?", line.rstrip("\n"))
                if m and m.group(2) is not None:
                    names[m.group(1)] = m.group(2)
                target = None
            elif line.startswith("calls=") and target is not None:
                pending = (target, int(line.split("=")[1].split()[0]))
            elif pending is not None:
                name, n = pending
                pending = None
                target = None
                if name.startswith("malloc'"):
                    site = site_of(name)
                    fields = line.split()
                    calls[site] = calls.get(site, 0) + n
                    cost[site] = cost.get(site, 0) + (int(fields[1]) if len(fields) > 1 else 0)
    total_calls = sum(calls.values())
    total_cost = sum(cost.values())
    print(f"{'mallocs':>9} {'Ir in malloc':>13}  site")
    for site in sorted(calls, key=lambda s: -calls[s])[:top]:
        print(f"{calls[site]:9d} {cost[site]:13,d}  {site}")
    print(f"{total_calls:9d} {total_cost:13,d}  all sites")


if __name__ == "__main__":
    main()

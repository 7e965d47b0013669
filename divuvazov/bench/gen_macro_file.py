#!/usr/bin/env python3
"""Writes a generated C source of about SIZE megabytes for the preprocessor
benchmark: a chain of object-like macros, function-like macros called many
times, many #ifdef / defined() tests, and one false group of a fifth of the
size (1 MB at 5 MB).

    gen_macro_file.py SIZE_MB OUTPUT
"""
import sys

CHAIN = 32


def header():
    out = ["/* generated benchmark input */"]
    out.append("#define CHAIN_0 1")
    for i in range(1, CHAIN):
        out.append("#define CHAIN_%d (CHAIN_%d + %d)" % (i, i - 1, i))
    out.append("#define ADD(a, b) ((a) + (b))")
    out.append("#define MUL(a, b) ((a) * (b))")
    out.append("#define MIX(a, b, c) ADD(MUL(a, b), c)")
    out.append("#define CAT(a, b) a ## b")
    out.append("#define STR(a) #a")
    out.append("#define FEATURE_ON 1")
    return "\n".join(out) + "\n"


def unit(n):
    return (
        "#ifdef CHAIN_%d\n"
        "int v%d = MIX(CHAIN_%d, %d, ADD(v%d, CHAIN_3));\n"
        "#endif\n"
        "#if defined(FEATURE_ON) && !defined(FEATURE_OFF_%d)\n"
        "long CAT(w, %d) = ADD(CHAIN_%d, MUL(%d, 2));\n"
        "#else\n"
        "long w%d = 0;\n"
        "#endif\n"
        "#ifndef FEATURE_OFF\n"
        "const char *s%d = STR(item %d);\n"
        "#endif\n"
    ) % (n % CHAIN, n, (n * 7) % CHAIN, n, max(n - 1, 0), n, n, (n * 3) % CHAIN, n, n, n, n)


def false_unit(n):
    return (
        "#ifdef NESTED_%d\n"
        "int dead%d = MIX(CHAIN_%d, %d, 1); /* never seen */\n"
        "#elif defined(OTHER_%d)\n"
        "char dead_s%d[] = \"skipped text %d\";\n"
        "#endif\n"
        "static int dead_fn%d(int a) { return a * %d; }\n"
    ) % (n, n, n % CHAIN, n, n, n, n, n, n)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    total = int(float(sys.argv[1]) * 1024 * 1024)
    false_size = total // 5
    with open(sys.argv[2], "w") as f:
        f.write("int v0;\n")
        written = f.write(header())
        n = 1
        half = (total - false_size) // 2
        while written < half:
            written += f.write(unit(n))
            n += 1
        written += f.write("#if 0\n")
        skipped = 0
        k = 0
        while skipped < false_size:
            part = false_unit(k)
            skipped += len(part)
            f.write(part)
            k += 1
        written += skipped + f.write("#endif\n")
        while written < total:
            written += f.write(unit(n))
            n += 1


main()

#!/usr/bin/env python3
"""Derives the architecture name tables from the compilers of the machine.

A name that `gcc -dM -E` predefines for some variant (-march, -mcpu, -m32,
feature switches) of one platform's compilers and for no variant of another
platform's is that platform's name. The platforms: x86 (x86-64 and its
32-bit builds), arm (aarch64 and 32-bit ARM), other (every other
processor). The identity names of x86 and arm are those that every variant
of the platform's 64-bit compiler predefines, with one value, and that no
32-bit compiler of the platform predefines. The documented names of
compilers that are not on the machine (MSVC, IAR, Apple clang, Keil, older
spellings, other processors) are added to what the compilers give;
operating-system names are in no table.

  derive-arch-tables.py            writes the tables:
      macro_sieve/tessel/model/ArchTables.h (the white lists)
      divuvazov/src/base/ArchitectureIdentity.h (the identity names)
  derive-arch-tables.py --check    checks the written tables against the
      compilers found (all, or those named with --compilers): no name of
      one platform's table is predefined by another platform's compiler,
      and every identity name is predefined by every variant of its
      platform's 64-bit compiler. Exits 1 on a disagreement.

Every compiler that the full derivation uses is a Debian package
(gcc-aarch64-linux-gnu, gcc-arm-linux-gnueabihf, ...); a missing one is
reported and its names are not derived.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = os.path.join(TOP, "macro_sieve/tessel/model/ArchTables.h")
IDENTITY = os.path.join(TOP, "divuvazov/src/base/ArchitectureIdentity.h")

HOST_X86 = "x86_64-linux-gnu-gcc" if shutil.which("x86_64-linux-gnu-gcc") else "gcc"

# (platform, compiler, is the platform's 64-bit compiler, variants)
COMPILERS = [
    ("x86", HOST_X86, True, [
        "", "-march=x86-64-v2", "-march=x86-64-v3", "-march=x86-64-v4", "-march=k8", "-march=nocona",
        "-march=core2", "-march=nehalem", "-march=sandybridge", "-march=haswell", "-march=skylake-avx512",
        "-march=icelake-server", "-march=sapphirerapids", "-march=alderlake", "-march=knl", "-march=knm",
        "-march=bdver4", "-march=btver2", "-march=znver1", "-march=znver3", "-march=amdfam10",
        "-march=bonnell", "-march=silvermont", "-march=goldmont-plus", "-march=tremont",
        "-march=cooperlake", "-march=tigerlake", "-march=rocketlake", "-mno-sse", "-mno-mmx -mno-sse",
        "-mgeneral-regs-only", "-mcmodel=large", "-mcmodel=medium",
        "-fcf-protection", "-mabm -mlwp -mtbm -mxop -mfma4 -msse4a -mclzero -mmwaitx",
        "-mrtm -mhle -msgx -mpconfig -mwbnoinvd -mptwrite -mcldemote -mwaitpkg -mmovdiri -mmovdir64b",
        "-mavx512vp2intersect -mavx512bf16 -mamx-tile -mamx-int8 -mamx-bf16 -mserialize -mtsxldtrk",
        "-mkl -mwidekl -mhreset -muintr -mavxvnni -mavx512fp16",
        "-mprefetchwt1 -mmpx", "-m3dnow -m3dnowa",
    ]),
    ("x86", HOST_X86, False, [
        "-m32", "-m32 -march=i386", "-m32 -march=i486", "-m32 -march=i586", "-m32 -march=pentium3",
        "-m32 -march=pentium4", "-m32 -march=k6-3", "-m32 -march=athlon", "-m32 -march=geode", "-mx32",
        "-m32 -mfpmath=sse -msse2",
    ]),
    ("x86", "i686-linux-gnu-gcc", False, ["", "-march=i386", "-march=pentium-m", "-march=atom"]),
    ("arm", "aarch64-linux-gnu-gcc", True, [
        "", "-march=armv8-a", "-march=armv8.1-a", "-march=armv8.2-a", "-march=armv8.2-a+fp16+dotprod",
        "-march=armv8.3-a", "-march=armv8.4-a", "-march=armv8.5-a+memtag+rng", "-march=armv8.6-a+sve+i8mm+bf16",
        "-march=armv8.2-a+sve2+sve2-aes+sve2-sha3+sve2-sm4+sve2-bitperm", "-march=armv9-a", "-march=armv8.7-a+ls64",
        "-march=armv8-a+crypto", "-march=armv8-a+crc", "-march=armv8-a+nosimd", "-march=armv8.2-a+sm4+sha3",
        "-mcpu=cortex-a53", "-mcpu=cortex-a72", "-mcpu=neoverse-n1", "-mcpu=neoverse-v1", "-mcpu=a64fx",
        "-mcpu=thunderx2t99", "-mcpu=tsv110", "-mgeneral-regs-only", "-mbig-endian", "-mcmodel=large -fno-pie",
        "-mcmodel=tiny", "-mstrict-align", "-mbranch-protection=standard", "-mtls-dialect=trad",
        "-march=armv8-a+tme", "-march=armv8.2-a+rcpc+profile", "-ffast-math",
    ]),
    ("arm", "arm-linux-gnueabihf-gcc", False, [
        "", "-march=armv7-a+fp", "-march=armv7-a -mfpu=neon", "-march=armv7ve -mfpu=neon-vfpv4", "-march=armv6+fp",
        "-march=armv6k+fp", "-march=armv6t2+fp", "-march=armv6z+fp", "-march=armv5te -mfloat-abi=soft",
        "-march=armv5t -mfloat-abi=soft", "-march=armv4t -mfloat-abi=soft", "-march=armv4 -mfloat-abi=soft",
        "-march=armv8-a -mfpu=crypto-neon-fp-armv8", "-march=armv8.2-a+fp16 -mfpu=neon-fp-armv8",
        "-march=armv8.2-a+dotprod+i8mm+bf16 -mfpu=neon-fp-armv8", "-march=armv8.1-m.main+mve.fp -mthumb",
        "-mthumb", "-marm", "-march=armv7-m -mfloat-abi=soft -mthumb", "-march=armv7e-m+fp -mthumb",
        "-march=armv8-m.main -mfloat-abi=soft -mthumb", "-march=armv8-m.base -mfloat-abi=soft -mthumb",
        "-march=armv6-m -mfloat-abi=soft -mthumb", "-mbig-endian", "-march=armv7-r+fp", "-mfpu=vfpv3-d16",
        "-march=armv5tej -mfloat-abi=soft", "-march=armv7-a+sec -mfpu=neon", "-mcpu=cortex-a15 -mfpu=neon",
    ]),
    ("other", "riscv64-linux-gnu-gcc", False, [
        "", "-march=rv64gc", "-march=rv64imac -mabi=lp64", "-march=rv32gc -mabi=ilp32d", "-march=rv64gcv",
        "-march=rv32imc -mabi=ilp32", "-march=rv64gc_zba_zbb_zbc_zbs",
    ]),
    ("other", "powerpc64le-linux-gnu-gcc", False, [
        "", "-mcpu=power8", "-mcpu=power9", "-mcpu=power10", "-mcpu=power9 -mfloat128", "-mno-vsx",
    ]),
    ("other", "powerpc64-linux-gnu-gcc", False, ["", "-m32", "-mcpu=power7", "-mcpu=970", "-mcpu=power4"]),
    ("other", "powerpc-linux-gnu-gcc", False, ["", "-mcpu=603", "-mcpu=7450", "-mcpu=e300c3", "-msoft-float"]),
    ("other", "s390x-linux-gnu-gcc", False, ["", "-m31", "-march=z13", "-march=z15", "-m31 -mzarch", "-m31 -mesa"]),
    ("other", "mips64el-linux-gnuabi64-gcc", False, [
        "", "-mabi=32", "-mabi=n32", "-march=mips64r6", "-march=octeon", "-march=loongson3a", "-mmsa",
    ]),
    ("other", "mipsel-linux-gnu-gcc", False, ["", "-march=mips32r2", "-mips16", "-mdsp"]),
    ("other", "sparc64-linux-gnu-gcc", False, ["", "-m32", "-mcpu=v8 -m32", "-mcpu=niagara4", "-mvis3"]),
    ("other", "alpha-linux-gnu-gcc", False, ["", "-mcpu=ev6", "-mcpu=ev4", "-mcpu=ev67"]),
    ("other", "m68k-linux-gnu-gcc", False, ["", "-mcpu=68000", "-mcpu=5206", "-mcpu=68060", "-mcpu=cpu32"]),
    ("other", "hppa-linux-gnu-gcc", False, ["", "-march=1.1", "-march=2.0"]),
    ("other", "sh4-linux-gnu-gcc", False, ["", "-m4a", "-m4-nofpu", "-mb"]),
]

# The compilers of the CI's check, installed by scripts/install-deps.sh.
CI_COMPILERS = [HOST_X86, "aarch64-linux-gnu-gcc", "arm-linux-gnueabihf-gcc", "powerpc64le-linux-gnu-gcc",
                "s390x-linux-gnu-gcc", "riscv64-linux-gnu-gcc"]

# Documented names of compilers that are not on the machine.
DOCUMENTED_IDENTITY = {
    "x86": ["__x86_64__", "__x86_64", "__amd64__", "__amd64", "_M_X64", "_M_AMD64"],
    "arm": ["__aarch64__", "_M_ARM64", "__arm64__", "__arm64"],
}
DOCUMENTED = {
    "x86": [
        "_M_IX86", "_M_IX86_FP", "_M_I86", "_M_I386", "__i386", "__i386__", "i386", "__i486__", "__i586__",
        "__i686__", "__i686", "__IA32__", "__X86__", "_X86_", "__x86__", "__THW_INTEL__", "__I86__", "__INTEL__",
        "__386", "__386__", "__I386__", "_M_IX86_AMD64", "__x86_64h__",
    ],
    "arm": [
        "_M_ARM", "_M_ARMT", "_M_ARM64EC", "_M_ARM_FP", "_M_ARM_ARMV7VE", "__ICCARM__", "__CC_ARM", "__ARMCC_VERSION",
        "__TARGET_ARCH_ARM", "__TARGET_ARCH_THUMB", "__TARGET_ARM_4T", "_ARM", "__arm", "__M_ARM", "__arm__",
        "__thumb__", "__thumb2__", "__ARM_NEON__", "__ARM_NEON", "__ARM_ARCH", "__aarch64", "__AARCH64EL__",
        "__AARCH64EB__", "__ARM_ARCH_2__", "__ARM_ARCH_3__", "__ARM_ARCH_3M__", "__ARM_ARCH_4T__", "__ARM_ARCH_5__",
        "__ARM_ARCH_5E__", "__ARM_ARCH_5T__", "__ARM_ARCH_5TE__", "__ARM_ARCH_5TEJ__", "__ARM_ARCH_6__",
        "__ARM_ARCH_6J__", "__ARM_ARCH_6K__", "__ARM_ARCH_6Z__", "__ARM_ARCH_6ZK__", "__ARM_ARCH_6T2__",
        "__ARM_ARCH_7__", "__ARM_ARCH_7A__", "__ARM_ARCH_7R__", "__ARM_ARCH_7M__", "__ARM_ARCH_7S__",
        "__ARM_ARCH_8A", "__ARM_ARCH_8A__", "__ARM64_ARCH_8__", "__ARM_FEATURE_SVE", "__ARM_FEATURE_SME",
    ],
    "other": [
        "__powerpc__", "__powerpc", "__powerpc64__", "__POWERPC__", "__ppc__", "__ppc", "__ppc64__", "__PPC__",
        "__PPC64__", "_ARCH_PPC", "_ARCH_PPC64", "_M_PPC", "_M_MPPC", "__PPCGECKO__", "__PPCBROADWAY__", "_XENON",
        "__THW_RS6000", "_IBMR2", "_POWER", "_ARCH_PWR", "_ARCH_PWR2", "_ARCH_PWR3", "_ARCH_PWR4",
        "__s390__", "__s390x__", "__zarch__", "__SYSC_ZARCH__", "__370__", "__THW_370__",
        "__mips__", "__mips", "mips", "__MIPS__", "_MIPS_ISA", "_R3000", "_R4000", "_R5900", "__mips64",
        "__sparc__", "__sparc", "__sparc_v8__", "__sparc_v9__", "__sparcv8", "__sparcv9", "__sparc64__",
        "__ia64__", "__ia64", "_IA64", "__IA64__", "_M_IA64", "__itanium__",
        "__alpha__", "__alpha", "_M_ALPHA", "__riscv", "__riscv_xlen", "__loongarch__", "__loongarch64",
        "__hppa__", "__hppa", "__HPPA__", "__sh__", "__SH4__", "__m68k__", "__mc68000__", "__MC68K__",
        "__bfin", "__BFIN__", "__convex__", "__epiphany__", "pyr", "__e2k__", "__hexagon__", "__xtensa__",
        "__or1k__", "__nios2__", "__arc__", "__microblaze__", "__AVR__", "__MSP430__", "__wasm__", "__wasm32__",
        "__wasm64__", "__csky__", "__m32r__", "__cris__", "__vax__", "__pdp11__", "__lm32__", "__frv__",
        "_TMS320C2XX", "__TMS320C2000__", "_TMS320C5X", "__TMS320C55X__", "_TMS320C6X", "__TMS320C6X__",
        "__TMS470__", "__C2000__", "__C28X__",
    ],
}
# Names that the compilers predefine on one platform only but that name an
# operating system, a language mode or a library, not a processor.
NOT_ARCHITECTURE = re.compile(
    r"^(__linux|__unix|__gnu_linux|__ELF__|__STDC|__GNUC|__GXX|__VERSION__|_REENTRANT|__OPTIMIZE|__NO_INLINE__"
    r"|__CET__|__SSP|__PIC__|__PIE__|__pic__|__pie__|__GCC_HAVE_DWARF2_CFI_ASM|__REGISTER_PREFIX__"
    r"|__USER_LABEL_PREFIX__|__LP64__|_LP64|_ILP32|__ILP32__|__CHAR_UNSIGNED__|__SIZEOF_|__BIGGEST_ALIGNMENT__"
    r"|__BYTE_ORDER__|__FLOAT_WORD_ORDER__|__ORDER_|__LONG_DOUBLE_|__FLT|__DBL|__LDBL|__DEC|__BFLT16|__INT|__UINT"
    r"|__WCHAR|__WINT|__SIG_ATOMIC|__PTRDIFF|__SIZE_|__SCHAR|__SHRT|__LONG_|__SCHAR|__GCC_ATOMIC|__GCC_IEC"
    r"|__GCC_HAVE_SYNC|__GCC_CONSTRUCTIVE|__GCC_DESTRUCTIVE|__HAVE_SPECULATION_SAFE_VALUE|__PRAGMA_REDEFINE"
    r"|__FP_FAST_FMA|__FINITE_MATH_ONLY__|__FAST_MATH__|__NO_MATH_ERRNO__|__HAVE_|__TIMESTAMP__|__DATE__|__TIME__"
    r"|__FILE__|__LINE__|__ATOMIC_(RELAXED|SEQ_CST|ACQUIRE|RELEASE|ACQ_REL|CONSUME)$|__BIG_ENDIAN__|__LITTLE_ENDIAN__"
    r"|_BIG_ENDIAN|_LITTLE_ENDIAN|__BIG_ENDIAN|__LITTLE_ENDIAN|__EMSCRIPTEN__|_WIN|__WIN|WIN32|WINNT|__CYGWIN|__MINGW"
    r"|__APPLE__|__MACH__|__FreeBSD__|__OpenBSD__|__NetBSD__|__sun|__hpux|_AIX|__ANDROID__|linux$|unix$"
    # keywords and built-in functions that some compilers spell as macros
    r"|_Bool$|bool$|vector$|pixel$|__vector$|__pixel$|__bool$|__builtin_|__float128$|_LONGLONG$"
    r"|_?_?LANGUAGE_C(__)?$|_IEEE_FP$|_CALL_|__STRUCT_PARM_ALIGN__$"
    # math modes (-ffast-math)
    r"|__ASSOCIATIVE_MATH__$|__NO_SIGNED_ZEROS__$|__NO_TRAPPING_MATH__$|__RECIPROCAL_MATH__$)")


def predefined(compiler, variant):
    """The names that compiler predefines under variant, with their values;
    None when it refuses the variant."""
    command = [compiler, "-dM", "-E", "-x", "c", "/dev/null"] + variant.split()
    try:
        out = subprocess.run(command, capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        return None
    if out.returncode != 0:
        return None
    names = {}
    for line in out.stdout.splitlines():
        match = re.match(r"#define (\w+)(\([^)]*\))? ?(.*)$", line)
        if match:
            names[match.group(1)] = match.group(3)
    return names


def run_compilers(only, jobs):
    """Per compiler row: the names of each variant it accepted."""
    rows = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for platform, compiler, is64, variants in COMPILERS:
            if only is not None and compiler not in only:
                continue
            if shutil.which(compiler) is None:
                print(f"missing compiler: {compiler}", file=sys.stderr)
                continue
            runs = [(variant, pool.submit(predefined, compiler, variant)) for variant in variants]
            rows.append((platform, compiler, is64, runs))
        done = []
        for platform, compiler, is64, runs in rows:
            results = []
            for variant, run in runs:
                names = run.result()
                if names is None:
                    print(f"{compiler} refuses {variant!r}", file=sys.stderr)
                    continue
                results.append(names)
            done.append((platform, compiler, is64, results))
    return done


def derive(rows):
    seen = {}
    for platform, _, _, results in rows:
        for names in results:
            for name in names:
                seen.setdefault(name, set()).add(platform)
    tables = {p: set() for p in ("x86", "arm", "other")}
    for name, platforms in seen.items():
        if len(platforms) == 1 and not NOT_ARCHITECTURE.match(name):
            tables[next(iter(platforms))].add(name)
    identity = {}
    for platform in ("x86", "arm"):
        every = None
        values = {}
        thirty_two = set()
        for p, _, is64, results in rows:
            if p != platform:
                continue
            for names in results:
                if is64:
                    every = set(names) if every is None else every & set(names)
                    for name in names:
                        values.setdefault(name, set()).add(names[name])
                else:
                    thirty_two |= set(names)
        derived = {n for n in (every or set()) if len(values[n]) == 1 and n not in thirty_two
                   and n in tables[platform]}
        identity[platform] = sorted(derived | set(DOCUMENTED_IDENTITY[platform]))
    # A documented name that the compilers predefine elsewhere (or on more
    # than one platform) is where they put it.
    for platform in tables:
        for name in DOCUMENTED.get(platform, []) + DOCUMENTED_IDENTITY.get(platform, []):
            if seen.get(name, {platform}) == {platform}:
                tables[platform].add(name)
    return {p: sorted(t) for p, t in tables.items()}, identity


def cxx_list(names, indent="    "):
    lines, line = [], indent
    for name in names:
        item = f'"{name}", '
        if len(line) + len(item) > 110:
            lines.append(line.rstrip())
            line = indent
        line += item
    lines.append(line.rstrip())
    return "\n".join(lines)


def write_tables(tables, identity):
    with open(TABLES, "w") as out:
        out.write(f"""// The architecture white lists that the driver hands to divuvazov ("X86",
// "ARM", "OTHERS"): the names that the compilers predefine on one platform
// only, and the documented names of other compilers, sorted. The identity
// names of x86 and arm (their negation means "not this platform") are the
// ones divuvazov/src/base/ArchitectureIdentity.h lists.
//
// Written by scripts/derive-arch-tables.py; do not edit.
#pragma once

#include <array>
#include <string_view>

namespace model::macro {{

inline constexpr std::array<std::string_view, {len(tables['x86'])}> MACROS_X86 = {{
{cxx_list(tables['x86'])}
}};

inline constexpr std::array<std::string_view, {len(tables['arm'])}> MACROS_ARM = {{
{cxx_list(tables['arm'])}
}};

inline constexpr std::array<std::string_view, {len(tables['other'])}> MACROS_OTHER = {{
{cxx_list(tables['other'])}
}};

}}  // namespace model::macro
""")
    with open(IDENTITY, "w") as out:
        out.write(f"""/*
 * The identity names of the two platforms that have them: the names that
 * every build for x86-64 (or aarch64) predefines and no build for any other
 * processor does, so that their negation means "not this platform". Every
 * other architecture name of a white list is only a part of its platform (a
 * 32-bit variant, a feature, a level, another compiler's name): it can hold
 * there, and its negation anywhere.
 *
 * Written by scripts/derive-arch-tables.py from the compilers of the
 * machine and the documented names of other compilers; do not edit.
 */
#ifndef DIVUVAZOV_ARCHITECTUREIDENTITY_H
#define DIVUVAZOV_ARCHITECTUREIDENTITY_H

#include <cstdint>
#include <string_view>

#include "base/IdentifyInfo.h"

namespace Divuvazov {{

inline constexpr std::string_view X86_IDENTITY_NAMES[] = {{
{cxx_list(identity['x86'])}
}};

inline constexpr std::string_view ARM_IDENTITY_NAMES[] = {{
{cxx_list(identity['arm'])}
}};

// Whether name names the whole of the platform with bit platform.
inline bool IsIdentityName(std::string_view name, std::uint32_t platform)
{{
    if (platform == PLATFORM_X86) {{
        for (std::string_view identity : X86_IDENTITY_NAMES) {{
            if (identity == name) {{
                return true;
            }}
        }}
    }} else if (platform == PLATFORM_ARM) {{
        for (std::string_view identity : ARM_IDENTITY_NAMES) {{
            if (identity == name) {{
                return true;
            }}
        }}
    }}
    return false;
}}

}}  // namespace Divuvazov

#endif /* DIVUVAZOV_ARCHITECTUREIDENTITY_H */
""")


def read_list(path, name):
    text = open(path).read()
    match = re.search(name + r"[^=]*= \{(.*?)\};", text, re.S)
    return re.findall(r'"([^"]+)"', match.group(1)) if match else []


def check(rows):
    tables = {"x86": read_list(TABLES, "MACROS_X86"), "arm": read_list(TABLES, "MACROS_ARM"),
              "other": read_list(TABLES, "MACROS_OTHER")}
    identity = {"x86": read_list(IDENTITY, "X86_IDENTITY_NAMES"), "arm": read_list(IDENTITY, "ARM_IDENTITY_NAMES")}
    passed = failed = 0
    for platform, compiler, is64, results in rows:
        if not results:
            print(f"FAIL {compiler}: no variant ran")
            failed += 1
            continue
        for other, names in tables.items():
            if other == platform:
                continue
            wrong = sorted({n for result in results for n in result} & set(names))
            if wrong:
                print(f"FAIL {compiler} ({platform}) predefines {other} names: {' '.join(wrong)}")
                failed += 1
            else:
                passed += 1
        if is64 and platform in identity:
            documented = set(DOCUMENTED_IDENTITY[platform]) - {"__x86_64__", "__amd64__", "__x86_64", "__amd64",
                                                                "__aarch64__"}
            for result in results:
                missing = sorted(n for n in identity[platform] if n not in result and n not in documented)
                if missing:
                    print(f"FAIL {compiler}: a variant lacks identity names {' '.join(missing)}")
                    failed += 1
                    break
            else:
                passed += 1
    print(f"{passed} passed, {failed} failed")
    return failed == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--compilers", help="comma-separated compilers to run (default: all; 'ci': those of CI)")
    parser.add_argument("--jobs", type=int, default=4, help="compilers run at once (default 4)")
    args = parser.parse_args()
    only = None
    if args.compilers == "ci":
        only = set(CI_COMPILERS)
    elif args.compilers:
        only = set(args.compilers.split(","))
    rows = run_compilers(only, args.jobs)
    if args.check:
        return 0 if check(rows) else 1
    tables, identity = derive(rows)
    write_tables(tables, identity)
    for platform in ("x86", "arm", "other"):
        print(f"{platform}: {len(tables[platform])} names, identity: {' '.join(identity.get(platform, []))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

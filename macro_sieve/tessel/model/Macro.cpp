// The architecture macro tables. The three white lists (ArchTables.h) tell
// divuvazov which macros mark x86 (platform bit 1), ARM (2) or other (4)
// code; the other tables serve the tool's other programs.
#include "Macro.h"

namespace model::macro {

// The white lists "X86", "ARM" and "OTHERS" are in ArchTables.h, derived from
// the compilers.

// The older combined list; repeated names are kept.
const std::array<std::string_view, 129> MACROS = {
    "__k8", "__k8__", "__x86_64", "__x86_64__", "__alpha__", "__alpha", "__amd64__", "__amd64", "__bfin",
    "__x86__", "__BFIN__", "__convex__", "__epiphany__", "__hppa__", "i386", "__i386", "__i386__", "__i386__",
    "__i486__", "__i586__", "_x86_", "__aarch64__", "__i686__", "__IA32__", "_M_I86", "_M_IX86", "__X86__",
    "_X86_", "__THW_INTEL__", "__I86__", "__INTEL__", "__386", "__ia64__", "_IA64", "__IA64__", "__ia64",
    "_M_IA64", "__itanium__", "__mips__", "mips", "_MIPS_ISA", "_R3000", "_R4000", "__SSE2__", "__SSE2__",
    "__SSE2__", "__SSE__", "__MMX__", "_R5900", "__mips", "__mips", "__MIPS__", "__powerpc", "__powerpc__",
    "__powerpc64__", "__POWERPC__", "__ppc__", "__ppc64__", "__FXSR__", "__PPC__", "__PPC64__", "_ARCH_PPC",
    "_ARCH_PPC", "_ARCH_PPC64", "_ARCH_PPC64", "_M_PPC", "_M_PPC", "__PPCGECKO__", "__PPCBROADWAY__", "__ppc",
    "_XENON", "__s390x__", "pyr", "__THW_RS6000", "_IBMR2", "_POWER", "_POWER", "_ARCH_PWR2", "_ARCH_PWR3",
    "_ARCH_PWR4", "__SSE_MATH__", "__sparc__", "__sparc__", "__sparc_v8__", "__sparc_v9__", "__sparcv8",
    "__sparcv8", "__sh__", "__370__", "__THW_370__", "__s390__", "__zarch__", "__SYSC_ZARCH__", "_TMS320C2XX",
    "__TMS320C2000__", "_TMS320C5X", "__TMS320C55X__", "_TMS320C6X", "__TMS320C6X__", "__TMS470__", "__arm__",
    "__thumb__", "__TARGET_ARCH_ARM", "__TARGET_ARCH_ARM", "_ARM", "_M_ARM", "_M_ARMT", "__arm",
    "__ARM_ARCH_2__", "__ARM_ARCH_3__", "__ARM_ARCH_3M__", "__ARM_ARCH_4T__", "__TARGET_ARM_4T",
    "__ARM_ARCH_5__", "__ARM_ARCH_5__", "__ARM_ARCH_5T__", "__ARM_ARCH_5TE__", "__ARM_ARCH_5TEJ__",
    "__ARM_ARCH_6__", "__ARM_ARCH_6J__", "__ARM_ARCH_6K__", "__ARM_ARCH_6Z__", "__ARM_ARCH_6ZK__",
    "__ARM_ARCH_6T2__", "__ARM_ARCH_7__", "__ARM_ARCH_7A__", "__ARM_ARCH_7R__", "__ARM_ARCH_7M__",
    "__ARM_ARCH_7S__",
};

// Architecture words looked for in file paths.
const std::array<std::string_view, 15> RE_MACROS = {
    "PPC", "PPC64", "s390", "s390x", "powerpc", "alpha", "MIPS", "itanium", "WIN64", "WIN32",
    "BOOST_COMP_MSVC", "arm", "aarch64", "sparc", "sparc64",
};

// Macros that the host compilers predefine on both x86 and ARM.
const std::array<std::string_view, 221> MACRO_X86_ARM = {
    "__STDC_HOSTED__", "__INT64_TYPE__", "__UINT32_MAX__", "__INTMAX_TYPE__", "_LP64", "__DEC32_MAX_EXP__",
    "__FLT_DENORM_MIN__", "__GCC_ATOMIC_CHAR16_T_LOCK_FREE", "__SIG_ATOMIC_MAX__", "__WCHAR_MAX__",
    "__FLT_MIN_EXP__", "__GCC_ATOMIC_CHAR32_T_LOCK_FREE", "__DBL_MIN_10_EXP__", "__SIZEOF_INT__",
    "__FLT_RADIX__", "__SIZEOF_DOUBLE__", "__GCC_ATOMIC_BOOL_LOCK_FREE", "__INT_LEAST16_MAX__",
    "__FLT_HAS_QUIET_NAN__", "__ATOMIC_RELAXED", "__ATOMIC_ACQ_REL", "__LDBL_HAS_QUIET_NAN__", "__linux__",
    "__DEC128_MAX_EXP__", "__GNUC_MINOR__", "__DEC64_EPSILON__", "__GXX_ABI_VERSION", "__ORDER_BIG_ENDIAN__",
    "__LDBL_MIN_EXP__", "__DEC64_MANT_DIG__", "__WINT_TYPE__", "__INT_FAST8_MAX__", "__DBL_HAS_QUIET_NAN__",
    "__BIGGEST_ALIGNMENT__", "__FLT_DIG__", "__linux", "__UINTMAX_TYPE__", "__FLT_MIN__",
    "__INT_LEAST64_MAX__", "__LDBL_MIN_10_EXP__", "__VERSION__", "__SIZEOF_INT128__", "__UINT_LEAST64_MAX__",
    "__FLT_HAS_DENORM__", "__SCHAR_MAX__", "__GCC_ATOMIC_POINTER_LOCK_FREE", "__UINT_LEAST64_TYPE__",
    "__INT64_MAX__", "__FLT_MAX_EXP__", "__DEC_EVAL_METHOD__", "__UINT_LEAST16_TYPE__", "__FLT_EPSILON__",
    "__DBL_EPSILON__", "__INT_FAST32_MAX__", "__INT32_MAX__", "__UINT_FAST16_MAX__", "__LDBL_MAX__",
    "__GCC_HAVE_SYNC_COMPARE_AND_SWAP_4", "__DBL_MIN__", "__DEC64_MAX__", "__GNUC__", "__INT8_TYPE__",
    "__DEC32_MIN__", "__NO_INLINE__", "__DBL_DECIMAL_DIG__", "__CHAR_BIT__", "__FLT_EVAL_METHOD__",
    "__INT_FAST32_TYPE__", "__DEC64_MIN_EXP__", "__STDC_ISO_10646__", "__DBL_HAS_INFINITY__",
    "__SIZEOF_WCHAR_T__", "__UINT_LEAST16_MAX__", "__DEC64_MIN__", "__UINT64_C(c)",
    "__GCC_ATOMIC_INT_LOCK_FREE", "__unix__", "__DEC32_MANT_DIG__", "__UINT_LEAST8_MAX__",
    "__INT_LEAST32_TYPE__", "__FLT_MAX__", "__STDC__", "__INT_LEAST64_TYPE__", "__LDBL_MAX_10_EXP__",
    "__DEC128_EPSILON__", "__GCC_ATOMIC_SHORT_LOCK_FREE", "linux", "__REGISTER_PREFIX__",
    "__DEC128_MIN_EXP__", "__UINT16_TYPE__", "__SIZEOF_LONG_DOUBLE__", "__unix", "__UINT8_C(c)",
    "__BYTE_ORDER__", "__UINT_FAST32_TYPE__", "__LDBL_HAS_INFINITY__", "__ATOMIC_RELEASE", "__WCHAR_TYPE__",
    "__FINITE_MATH_ONLY__", "__INT16_MAX__", "__GCC_ATOMIC_LONG_LOCK_FREE", "__STDC_IEC_559__",
    "__INT32_TYPE__", "__UINT64_TYPE__", "__LDBL_DIG__", "__LDBL_MANT_DIG__",
    "__GCC_ATOMIC_WCHAR_T_LOCK_FREE", "__SIZEOF_WINT_T__", "__INT16_C(c)", "__SIG_ATOMIC_TYPE__",
    "__LDBL_HAS_DENORM__", "__INT_MAX__", "__ORDER_PDP_ENDIAN__", "__INTMAX_C(c)", "__DEC64_SUBNORMAL_MIN__",
    "__LDBL_MAX_EXP__", "__STDC_IEC_559_COMPLEX__", "__WCHAR_MIN__", "__LDBL_EPSILON__", "__CHAR16_TYPE__",
    "__ATOMIC_SEQ_CST", "__INT16_TYPE__", "_STDC_PREDEF_H", "__GCC_HAVE_SYNC_COMPARE_AND_SWAP_2", "unix",
    "__INT_LEAST16_TYPE__", "__UINTMAX_MAX__", "__INT32_C(c)", "__INTPTR_TYPE__", "__UINTPTR_TYPE__",
    "__DEC128_SUBNORMAL_MIN__", "__WINT_MIN__", "__STDC_NO_THREADS__", "__INT_FAST8_TYPE__",
    "__SIZEOF_LONG_LONG__", "__DEC32_SUBNORMAL_MIN__", "__UINT32_C(c)", "__INT8_C(c)", "__INT_LEAST8_TYPE__",
    "__LONG_MAX__", "__DBL_DENORM_MIN__", "__GCC_HAVE_SYNC_COMPARE_AND_SWAP_8", "__SIG_ATOMIC_MIN__",
    "__SHRT_MAX__", "__PTRDIFF_MAX__", "__DEC128_MIN__", "__DBL_DIG__", "__UINT_LEAST8_TYPE__",
    "__DBL_HAS_DENORM__", "__INT64_C(c)", "__GCC_ATOMIC_LLONG_LOCK_FREE", "__INTPTR_MAX__",
    "__UINT_LEAST32_MAX__", "__gnu_linux__", "__UINT8_TYPE__", "__UINTMAX_C(c)", "__ATOMIC_CONSUME",
    "__UINT_FAST8_TYPE__", "__GCC_ATOMIC_TEST_AND_SET_TRUEVAL", "__DEC32_MAX__", "__USER_LABEL_PREFIX__",
    "__SIZE_MAX__", "__GNUC_PATCHLEVEL__", "__SIZEOF_POINTER__", "__PRAGMA_REDEFINE_EXTNAME",
    "__DEC128_MAX__", "__UINT_FAST8_MAX__", "__INT_FAST16_TYPE__", "__DEC32_EPSILON__", "__ELF__",
    "__DECIMAL_DIG__", "__INT8_MAX__", "__LONG_LONG_MAX__", "__INT_LEAST8_MAX__", "__UINT16_MAX__",
    "__FLT_DECIMAL_DIG__", "__GNUC_GNU_INLINE__", "__DEC32_MIN_EXP__", "__UINT_FAST16_TYPE__",
    "__UINT_FAST64_TYPE__", "__DBL_MANT_DIG__", "__GCC_HAVE_SYNC_COMPARE_AND_SWAP_1", "__UINT_LEAST32_TYPE__",
    "__LDBL_DENORM_MIN__", "__LP64__", "__SIZEOF_SHORT__", "__FLT_HAS_INFINITY__", "__UINT32_TYPE__",
    "__ATOMIC_ACQUIRE", "__ORDER_LITTLE_ENDIAN__", "__INT_FAST64_TYPE__", "__FLT_MIN_10_EXP__",
    "__WINT_MAX__", "__PTRDIFF_TYPE__", "__DBL_MAX_EXP__", "__SIZEOF_SIZE_T__", "__GCC_ATOMIC_CHAR_LOCK_FREE",
    "__DEC128_MANT_DIG__", "__DBL_MAX_10_EXP__", "__UINT16_C(c)", "__UINTPTR_MAX__", "__FLT_MAX_10_EXP__",
    "__FLT_MANT_DIG__", "__CHAR32_TYPE__", "__DBL_MAX__", "__FLOAT_WORD_ORDER__", "__SIZEOF_PTRDIFF_T__",
    "__UINT_FAST32_MAX__", "__DEC64_MAX_EXP__", "__SIZEOF_LONG__", "__SIZE_TYPE__", "__DBL_MIN_EXP__",
    "__UINT8_MAX__", "__UINT_FAST64_MAX__", "__LDBL_MIN__", "__UINT64_MAX__", "__INT_FAST16_MAX__",
    "__SIZEOF_FLOAT__", "__INT_LEAST32_MAX__", "__INT_FAST64_MAX__", "__INTMAX_MAX__",
};

// Each row fills Aarch64MacroNote in field order: name, description, suggestion. All three fields
// are string_view, so swapping fields in the struct or texts in a row still compiles and silently
// shows the wrong text. The outer pair of braces is for std::array and the next for the plain
// array inside it. The size must agree with the extern declaration in Macro.h: a seventh row does
// not compile until both say 7, while a removed row compiles and leaves a last note with three
// empty texts. The views point at string literals, which live as long as the program.
const std::array<Aarch64MacroNote, 6> AARCH64_MACROS_GCC_4_8 = {{
    {"__aarch64__",
     "Enable Arm64 instructions.",
     "The macro '__aarch64__' is compatible with Taldor, Please keep it."},
    {"__AARCH64_CMODEL_SMALL__",
     "Enable compiler generate the binary with small model on Arm64 platform.",
     "Tha macro '__AARCH64_CMODEL_SMALL__' is compatible with Taldor, please keep it."},
    {"__AARCH64EL__",
     "The macro is defined if gcc is running on AArch64.",
     "Tha macro '__AARCH64EL__' is compatible with Taldor, please keep it."},
    {"__CHAR_UNSIGNED__",
     "Enable char type use unsigned value.",
     "Tha macro '__CHAR_UNSIGNED__' is compatible with Taldor, please keep it."},
    {"__FP_FAST_FMA",
     "Enable Arm64 FMA related instructions.",
     "Tha macro '__FP_FAST_FMA' is compatible with Taldor, please keep it."},
    {"__FP_FAST_FMAF",
     "Enable Arm64 FMAF related instructions.",
     "Tha macro '__FP_FAST_FMAF' is compatible with Taldor, please keep it."},
}};

// Copies the fixed tables element by element into vectors of owned strings, keeping their order.
// The tables themselves stay constant, so what add_customized changes belongs to this object
// alone, and another WhiteLists built later starts from the full tables again. A run that wants
// its customized names to last must therefore keep using one object. The three copies do not
// depend on each other, and the list of other architectures is not touched again after this point.
WhiteLists::WhiteLists()
    : x86(MACROS_X86.begin(), MACROS_X86.end()),
      arm(MACROS_ARM.begin(), MACROS_ARM.end()),
      other(MACROS_OTHER.begin(), MACROS_OTHER.end())
{
}

// Moves a name to the x86 side in two independent steps: removal from ARM, then insertion into x86
// unless it is there already. For a name found only in the ARM list, the first call shortens that
// list by one, lengthens x86 by one and returns true; a second call with the same name finds
// nothing to remove, sees the x86 entry and returns false. The result speaks of the x86 list only.
// Names are compared whole and case-sensitively, with no trimming, so the caller passes the macro
// exactly as the sources spell it.
bool WhiteLists::add_customized(const std::string& name)
{
    // The ARM step comes first because the duplicate check below can return early. With the order
    // turned round, a name already on the x86 list would stay on the ARM list too.
    auto in_arm = std::find(arm.begin(), arm.end(), name);
    // A name that is not on the ARM list is normal, for instance a project's own macro. The test
    // is needed because erasing the end iterator is undefined behaviour.
    if (in_arm != arm.end()) {
        // Erases the one entry found; the entries behind it move up a place and keep their order.
        // The iterator is invalid from here on and is not used again.
        arm.erase(in_arm);
    }
    // Keeps repeated requests from growing the list: the same name may arrive with many entries of
    // a run, and these lists outlive a single entry.
    if (std::find(x86.begin(), x86.end(), name) != x86.end()) {
        // False means that x86 is unchanged, not that nothing happened: the ARM list may have lost
        // the name just above.
        return false;
    }
    // Appends at the end, so the names from the fixed table keep their positions and customized
    // ones follow in order of arrival. The vector may reallocate here, which invalidates pointers,
    // references and iterators into x86 that a caller still holds.
    x86.push_back(name);
    return true;
}

}  // namespace model::macro

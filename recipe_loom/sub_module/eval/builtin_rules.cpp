/*
 * The built-in texts. Every variable line is a recursive assignment; every
 * rule has one recipe line.
 */
#include "eval/builtin_rules.h"

namespace recipe_loom {

// Holds the built-in makefile texts as constants, to be parsed as if they were makefiles. The
// rules in the second text take their commands from the COMPILE.*, LINK.*, PREPROCESS.S and AR
// variables of the first, so the two must keep the same names. The assignments are recursive, so
// OUTPUT_OPTION's $@ is filled in only when a recipe line is expanded. Names such as CFLAGS and
// LDFLAGS are referenced but not set here, and add nothing until something defines them.
const std::string_view BUILTIN_VARS =
    "AR = ar\n"
    "ARFLAGS = rv\n"
    "AS = as\n"
    "CC = cc\n"
    "CXX = g++\n"
    "CPP = $(CC) -E\n"
    "FC = f77\n"
    "RM = rm -f\n"
    "LD = ld\n"
    "OUTPUT_OPTION = -o $@\n"
    "LINK.o = $(CC) $(LDFLAGS) $(TARGET_ARCH)\n"
    "LINK.s = $(CC) $(ASFLAGS) $(LDFLAGS) $(TARGET_MACH)\n"
    "LINK.S = $(CC) $(ASFLAGS) $(CPPFLAGS) $(LDFLAGS) $(TARGET_MACH)\n"
    "LINK.c = $(CC) $(CFLAGS) $(CPPFLAGS) $(LDFLAGS) $(TARGET_ARCH)\n"
    "LINK.cc = $(CXX) $(CXXFLAGS) $(CPPFLAGS) $(LDFLAGS) $(TARGET_ARCH)\n"
    "LINK.C = $(LINK.cc)\n"
    "LINK.cpp = $(LINK.cc)\n"
    "LINK.cxx = $(LINK.cc)\n"
    "COMPILE.s = $(AS) $(ASFLAGS) $(TARGET_MACH)\n"
    "COMPILE.S = $(CC) $(ASFLAGS) $(CPPFLAGS) $(TARGET_MACH) -c\n"
    "COMPILE.c = $(CC) $(CFLAGS) $(CPPFLAGS) $(TARGET_ARCH) -c\n"
    "COMPILE.cc = $(CXX) $(CXXFLAGS) $(CPPFLAGS) $(TARGET_ARCH) -c\n"
    "COMPILE.C = $(COMPILE.cc)\n"
    "COMPILE.cpp = $(COMPILE.cc)\n"
    "COMPILE.cxx = $(COMPILE.cc)\n"
    "PREPROCESS.S = $(CC) -E $(CPPFLAGS)\n"
    ".FEATURES = order-only second-expansion target-specific undefine else-if\n"
    "MAKE_VERSION = 4.2.1\n";

// With only the built-in values, building foo.o from foo.c expands the '.c.o' line to 'cc', '-c',
// '-o foo.o' and 'foo.c'. The link rules put LOADLIBES and LDLIBS after $^, because many linkers
// search a library only for symbols that earlier inputs still need.
const std::string_view BUILTIN_SUFFIX_RULES =
    ".s.o:\n\t$(COMPILE.s) -o $@ $<\n"
    ".S.o:\n\t$(COMPILE.S) -o $@ $<\n"
    ".c.o:\n\t$(COMPILE.c) $(OUTPUT_OPTION) $<\n"
    ".cc.o:\n\t$(COMPILE.cc) $(OUTPUT_OPTION) $<\n"
    ".C.o:\n\t$(COMPILE.C) $(OUTPUT_OPTION) $<\n"
    ".cpp.o:\n\t$(COMPILE.cpp) $(OUTPUT_OPTION) $<\n"
    ".cxx.o:\n\t$(COMPILE.cxx) $(OUTPUT_OPTION) $<\n"
    ".S.s:\n\t$(PREPROCESS.S) $< > $@\n"
    "(%):%\n\t$(AR) $(ARFLAGS) $@ $<\n"
    ".o:\n\t$(LINK.o) $^ $(LOADLIBES) $(LDLIBS) -o $@\n"
    ".s:\n\t$(LINK.s) $^ $(LOADLIBES) $(LDLIBS) -o $@\n"
    ".S:\n\t$(LINK.S) $^ $(LOADLIBES) $(LDLIBS) -o $@\n"
    ".c:\n\t$(LINK.c) $^ $(LOADLIBES) $(LDLIBS) -o $@\n"
    ".cc:\n\t$(LINK.cc) $^ $(LOADLIBES) $(LDLIBS) -o $@\n"
    ".C:\n\t$(LINK.C) $^ $(LOADLIBES) $(LDLIBS) -o $@\n"
    ".cpp:\n\t$(LINK.cpp) $^ $(LOADLIBES) $(LDLIBS) -o $@\n"
    ".cxx:\n\t$(LINK.cxx) $^ $(LOADLIBES) $(LDLIBS) -o $@\n";

// A lone line end: parsing it adds no rule.
const std::string_view BUILTIN_PATTERN_RULES = "\n";

}  // namespace recipe_loom

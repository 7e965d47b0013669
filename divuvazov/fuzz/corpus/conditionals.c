#include "config.h"
#if defined(FUZZ_ONE) && FUZZ_TWO == 2
int a;
#elif defined __aarch64__
int b;
#else
int c;
#endif
#ifdef __x86_64__
int x86;
#ifndef __aarch64__
int notarm;
#endif
#endif
#if (1 ? 2 : 3) == 2 && -1 < 0 && (0u - 1) > 0 && (1 << 62) > 0 && !0 && ~0 == -1
int arith;
#endif
#if __has_include("config.h") || __has_include(<sysdefs.h>)
int has;
#endif
#if 0
#error skipped
#garbage directive
'unterminated
#endif
#if CFG_ARCH == 1
int arch;
#elif CFG_ARCH
#endif

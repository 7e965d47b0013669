#include "config.h"
#include <sysdefs.h>
#define A 1
#undef A
#define B(x) (x * 2)
#line 100 "renamed.c"
int b = B(3);
#pragma once
#pragma GCC system_header
#ident "v1"
# 7 "marker.c"
#
int line = __LINE__;

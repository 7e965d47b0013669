/*
 * Exercises nested, variadic and mutually recursive macros, pasting with empty arguments, calls
 * without arguments and the _Pragma operator.
 */
#include "macros.h"
#define ONE 1
#define TWO ONE + ONE
#define FN(a, ...) a __VA_ARGS__
int x = TWO;
const char* s = XSTR(CAT(a, b));
int y = XCAT(FUZZ_, TWO);
VA("%d", 1, 2) VA("none")
OPT() OPT(3)
FN(1) FN(1, 2, 3)
#define t(x,y,z) x ## y ## z
int j[] = { t(1,2,3), t(,4,5), t(6,,7), t(,,) };
#define f(a) a*g
#define g(a) f(a)
f(2)(9)
LIST(STR)
_Pragma("once") _Pragma("GCC poison never_used")

(include "macros.h"
#define ONE 1
#define TWO ONE + ONE
#define FN(a, ...) a __VA_ARGS__
int x = TWO)
f(2)(9)
LIST(STR)
_Pragma("once") _Pragma("GCC __x86_64__ \"x\"")

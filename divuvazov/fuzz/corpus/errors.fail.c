/* Malformed input: a repeated macro parameter and an #if expression without its right operand. */
#define BAD(x, x) x
#if 1 +
#endif

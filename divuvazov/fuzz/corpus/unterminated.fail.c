/*
 * An #ifdef block that is still open when the input ends.
 */
#ifdef FUZZ_ONE
int open_block;

/* Exercises the predefined file, line, counter, date and compiler macros, directly and through a
   define. */
const char* f = __FILE__; int l = __LINE__; int c = __COUNTER__ + __COUNTER__;
const char* d = __DATE__ __TIME__; const char* b = __BASE_FILE__;
#define LINE __LINE__
int l2 = LINE;
#if __STDC__ && __GNUC__ >= 4
int gnu;
#endif
#warning careful

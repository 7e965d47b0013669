/*
 * Bounded memory, string and format functions.
 *
 * Every function takes the capacity of its destination next to the
 * destination, checks its arguments before it touches memory and reports the
 * outcome as one of the result codes below (the formatted functions return a
 * length or count, or a negative value).
 */
#ifndef BOUNDED_BOUNDED_H
#define BOUNDED_BOUNDED_H

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the C interface of the library: result codes, capacity limits and the memory, string,
   formatted output and formatted input functions. The capacity of a destination travels next to
   its pointer: as a parameter in the copy and print functions, and inside the variable arguments
   in the scan functions. Functions with "..." are paired with a "v" form that takes a va_list. The
   attribute here keeps the symbols exported even when the library is compiled with hidden
   visibility. */
#define BOUNDED_API __attribute__((visibility("default")))

/* Result codes. */
typedef int SecErrorCode;
/* Zero is the success code, so a caller can test the result for non-zero. */
#define SEC_EOK 0
#define SEC_EINVAL 22                 /* null destination, nothing written */
#define SEC_ERANGE 34                 /* destMax 0 or above the limit, nothing written */
/* The _AND_RESET codes have bit 128 set and the two plain error codes do not: 150 & 128 is 128,
   while 22 & 128 is 0. A caller can use that bit to tell whether the destination was cleared. */
#define SEC_EINVAL_AND_RESET 150      /* 22 + 128: invalid argument, destination cleared */
#define SEC_ERANGE_AND_RESET 162      /* 34 + 128: destination too small, destination cleared */
#define SEC_EOVERLAP_AND_RESET 182    /* 54 + 128: overlap, destination cleared */

/* Capacity limits. */
#define SEC_STRING_MAX_LEN 0x7FFFFFFFUL
/* Counted in wide characters, not bytes: with a 4-byte wchar_t it is 2147483647 / 4 = 536870911. */
#define SEC_WCHAR_STRING_MAX_LEN (SEC_STRING_MAX_LEN / sizeof(wchar_t))

/* Memory. */
BOUNDED_API int memcpy_s(void* dest, size_t destMax, const void* src, size_t count);
BOUNDED_API int memcpy_sOptAsm(void* dest, size_t destMax, const void* src, size_t count);
BOUNDED_API int memcpy_sOptTc(void* dest, size_t destMax, const void* src, size_t count);
BOUNDED_API int memmove_s(void* dest, size_t destMax, const void* src, size_t count);
BOUNDED_API int memset_s(void* dest, size_t destMax, int c, size_t count);
BOUNDED_API int memset_sOptAsm(void* dest, size_t destMax, int c, size_t count);
BOUNDED_API int memset_sOptTc(void* dest, size_t destMax, int c, size_t count);
BOUNDED_API int wmemcpy_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count);
BOUNDED_API int wmemmove_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count);

/* Strings. */
BOUNDED_API int strcpy_s(char* dest, size_t destMax, const char* src);
BOUNDED_API int strncpy_s(char* dest, size_t destMax, const char* src, size_t count);
BOUNDED_API int strcat_s(char* dest, size_t destMax, const char* src);
BOUNDED_API int strncat_s(char* dest, size_t destMax, const char* src, size_t count);
BOUNDED_API char* strtok_s(char* strToken, const char* delimit, char** context);
BOUNDED_API char* gets_s(char* buffer, size_t size);
BOUNDED_API int wcscpy_s(wchar_t* dest, size_t destMax, const wchar_t* src);
BOUNDED_API int wcsncpy_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count);
BOUNDED_API int wcscat_s(wchar_t* dest, size_t destMax, const wchar_t* src);
BOUNDED_API int wcsncat_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count);
BOUNDED_API wchar_t* wcstok_s(wchar_t* strToken, const wchar_t* delimit, wchar_t** context);

/* Formatted output. */
BOUNDED_API int sprintf_s(char* dest, size_t destMax, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
/* The 0 in the attribute means that the compiler checks the format string itself but not the
   arguments, which it cannot see in a va_list. After the call argList must not be read again; a
   caller that needs it twice makes a va_copy first. */
BOUNDED_API int vsprintf_s(char* dest, size_t destMax, const char* format, va_list argList)
    __attribute__((format(printf, 3, 0)));
/* The extra count parameter moves the format to position 4 and the first checked argument to 5.
   Adding a parameter to such a function means changing these numbers too. */
BOUNDED_API int snprintf_s(char* dest, size_t destMax, size_t count, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
BOUNDED_API int vsnprintf_s(char* dest, size_t destMax, size_t count, const char* format,
                            va_list argList) __attribute__((format(printf, 4, 0)));
BOUNDED_API int snprintf_truncated_s(char* dest, size_t destMax, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
BOUNDED_API int vsnprintf_truncated_s(char* dest, size_t destMax, const char* format,
                                      va_list argList) __attribute__((format(printf, 3, 0)));
/* Carries no format attribute, since the printf check works on narrow strings; wrong arguments
   here give no compiler warning. */
BOUNDED_API int swprintf_s(wchar_t* dest, size_t destMax, const wchar_t* format, ...);
BOUNDED_API int vswprintf_s(wchar_t* dest, size_t destMax, const wchar_t* format, va_list argList);
BOUNDED_API int SecVsnprintfImpl(char* dest, size_t count, const char* format, va_list argList);
BOUNDED_API int SecVswprintfImpl(wchar_t* dest, size_t count, const wchar_t* format,
                                 va_list argList);
BOUNDED_API const char* GetQzHedgelineVersion(unsigned short* version);

/* Formatted input. */
BOUNDED_API int sscanf_s(const char* buffer, const char* format, ...);
BOUNDED_API int vsscanf_s(const char* buffer, const char* format, va_list argList);
BOUNDED_API int fscanf_s(FILE* stream, const char* format, ...);
BOUNDED_API int vfscanf_s(FILE* stream, const char* format, va_list argList);
BOUNDED_API int scanf_s(const char* format, ...);
BOUNDED_API int vscanf_s(const char* format, va_list argList);
BOUNDED_API int swscanf_s(const wchar_t* buffer, const wchar_t* format, ...);
BOUNDED_API int vswscanf_s(const wchar_t* buffer, const wchar_t* format, va_list argList);
BOUNDED_API int fwscanf_s(FILE* stream, const wchar_t* format, ...);
BOUNDED_API int vfwscanf_s(FILE* stream, const wchar_t* format, va_list argList);
BOUNDED_API int wscanf_s(const wchar_t* format, ...);
BOUNDED_API int vwscanf_s(const wchar_t* format, va_list argList);

#ifdef __cplusplus
}
#endif

#endif /* BOUNDED_BOUNDED_H */

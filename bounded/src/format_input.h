/*
 * The two bounded scan engines and the clearing of the first destination,
 * as the front ends of the scanf family call them.
 */
#ifndef BOUNDED_FORMAT_INPUT_H
#define BOUNDED_FORMAT_INPUT_H

#include <stdarg.h>
#include <wchar.h>

#include "format_input_source.h"

namespace bounded {

/* Scans source along format; the number of assigned fields, -1 when the
   input ended before any conversion matched, -2 for an error. */
int SecInputS(SecInputSource<char>& source, const char* format, va_list argList);
int SecInputSW(SecInputSource<wchar_t>& source, const wchar_t* format, va_list argList);

/* For an input string that cannot be scanned: writes a terminator into the
   destination of the format's first conversion when it is an s field (or a
   c field or closed scan set while the input is empty). */
void SecClearDestBuf(const char* buffer, const char* format, va_list argList);
void SecClearDestBufW(const wchar_t* buffer, const wchar_t* format, va_list argList);

}  // namespace bounded

#endif /* BOUNDED_FORMAT_INPUT_H */

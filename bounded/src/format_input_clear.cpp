/*
 * SecClearDestBuf and SecClearDestBufW: empty the first destination of a
 * scan whose input string is rejected before the engine runs.
 */
#include "format_input.h"
#include "format_input_conversion.h"

namespace bounded {
namespace {

// Finds the first '%' of a format, parses that one conversion and, if it is a field that must not
// keep old text, writes a terminator at the start of its destination. The narrow and wide entry
// points share this template. The first '%' decides alone: with "%%%s" the conversion found is
// '%', and nothing is cleared.
template <typename CharT>
void SecClearFirstDest(const CharT* buffer, const CharT* format, va_list argList)
{
    const CharT* p = format;
    while (SecFormatChar(*p) != 0 && SecFormatChar(*p) != '%') {
        ++p;
    }
    if (SecFormatChar(*p) == 0) {
        return;
    }
    ++p;
    SecInputSpec spec;
    // A suppressed field has no destination argument, so reading one would pick up the argument of
    // a later field.
    if (!SecParseInputSpec(p, spec) || spec.suppress) {
        return;
    }
    bool emptyInput = buffer[0] == CharT(0);
    bool clear = spec.conv == 's' ||
                 (emptyInput && (spec.conv == 'c' || (spec.conv == '[' && SecScanSetClosed(p))));
    if (!clear) {
        return;
    }
    va_list args;
    // Reads from a copy, so the caller's list keeps its position.
    va_copy(args, argList);
    void* dest = va_arg(args, void*);
    unsigned int size = va_arg(args, unsigned int);
    va_end(args);
    // With size 0 there is no room even for the terminator.
    if (size == 0 || dest == nullptr) {
        return;
    }
    // The width comes from the conversion and not from the format's own character type: plain %s
    // is narrow in both versions, %ls and %S are wide.
    if (spec.WideDest()) {
        *static_cast<wchar_t*>(dest) = L'\0';
    } else {
        *static_cast<char*>(dest) = '\0';
    }
}

}  // namespace

void SecClearDestBuf(const char* buffer, const char* format, va_list argList)
{
    SecClearFirstDest(buffer, format, argList);
}

void SecClearDestBufW(const wchar_t* buffer, const wchar_t* format, va_list argList)
{
    SecClearFirstDest(buffer, format, argList);
}

}  // namespace bounded

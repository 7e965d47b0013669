/*
 * strtok_s and wcstok_s: reentrant tokenizers that keep their place in a
 * caller's context pointer.
 */
#include <stddef.h>
#include <wchar.h>

#include "bounded/bounded.h"

namespace bounded {
namespace {

template <typename CharT>
bool SecIsDelimiter(CharT ch, const CharT* delimit)
{
    for (const CharT* d = delimit; *d != CharT(0); ++d) {
        if (*d == ch) {
            return true;
        }
    }
    return false;
}

template <typename CharT>
CharT* SecNextToken(CharT* strToken, const CharT* delimit, CharT** context)
{
    if (context == nullptr || delimit == nullptr) {
        return nullptr;
    }
    // *context is read only without strToken, so the first call may pass it unset; later calls
    // pass null to resume.
    CharT* p = strToken != nullptr ? strToken : *context;
    if (p == nullptr) {
        return nullptr;
    }
    while (*p != CharT(0) && SecIsDelimiter(*p, delimit)) {
        ++p;
    }
    // Only delimiters were left: *context stays on the terminator, so a further call with null
    // strToken again returns null.
    if (*p == CharT(0)) {
        *context = p;
        return nullptr;
    }
    CharT* token = p;
    while (*p != CharT(0) && !SecIsDelimiter(*p, delimit)) {
        ++p;
    }
    // The delimiter is overwritten in the caller's string. For "a,,b" and "," the first call
    // returns "a" with *context at the second comma, which the next call skips before it returns
    // "b".
    if (*p != CharT(0)) {
        *p = CharT(0);
        *context = p + 1;
    } else {
        *context = p;
    }
    return token;
}

}  // namespace
}  // namespace bounded

extern "C" char* strtok_s(char* strToken, const char* delimit, char** context)
{
    return bounded::SecNextToken(strToken, delimit, context);
}

extern "C" wchar_t* wcstok_s(wchar_t* strToken, const wchar_t* delimit, wchar_t** context)
{
    return bounded::SecNextToken(strToken, delimit, context);
}

/*
 * Reading fields of /proc/<pid>/stat (see proc_stat.h).
 */
#include "classify/proc_stat.h"

#include <string.h>

// Finds the parent id by position after the last ')', because the program name before it may
// itself hold blanks and parentheses: "12 (a) b) S 77 1" gives 77. Text that does not fit gives
// -1.
pid_t zul_ppid_from_proc_stat(const char* text, size_t length)
{
    if (text == nullptr) {
        return -1;
    }
    const char* close = nullptr;
    for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
        if (text[i] == ')') {
            close = text + i;
        }
    }
    if (close == nullptr) {
        return -1;
    }
    // ") S 1234 ...": the state, then the parent id.
    const char* end = text + strnlen(text, length);
    const char* p = close + 1;
    if (p >= end || *p != ' ') {
        return -1;
    }
    ++p;
    if (p >= end || *p == ' ') {
        return -1;
    }
    ++p;  // the one-character state
    if (p >= end || *p != ' ') {
        return -1;
    }
    ++p;
    long ppid = 0;
    const char* digits = p;
    while (p < end && *p >= '0' && *p <= '9') {
        ppid = ppid * 10 + (*p - '0');
        if (ppid > 0x7fffffff) {
            return -1;
        }
        ++p;
    }
    // Refuses a missing number, a minus sign, or digits followed by anything but a blank, a line
    // feed or the end.
    if (p == digits || (p < end && *p != ' ' && *p != '\n')) {
        return -1;
    }
    return static_cast<pid_t>(ppid);
}

/*
 * ZulTextList: a growing, null-terminated list of texts that it owns, on
 * malloc (the preloaded library has no C++ runtime). The parsers build
 * argument vectors and word lists with it.
 *
 * An append either succeeds whole or leaves the list as it was and marks it
 * failed; a failed list refuses further appends, so a caller can append a
 * run of items and check once.
 */
#ifndef ZUL_UTIL_TEXT_LIST_H
#define ZUL_UTIL_TEXT_LIST_H

#include <stddef.h>

class ZulTextList {
public:
    ZulTextList() = default;
    ~ZulTextList();
    ZulTextList(const ZulTextList&) = delete;
    ZulTextList& operator=(const ZulTextList&) = delete;

    /* Appends a copy of text (length bytes, or up to its terminator). */
    bool append(const char* text);
    bool append(const char* text, size_t length);
    /* Takes over a text allocated with malloc (freed here on failure). */
    bool adopt(char* text);

    size_t count() const { return count_; }
    bool failed() const { return failed_; }
    /* The items followed by a null end mark; null while empty. */
    char** items() const { return items_; }
    const char* at(size_t i) const { return items_[i]; }

    /* Hands the array over to the caller (free it with zul_free_argv); the
     * list is empty afterwards. Null while empty. */
    char** release();

private:
    bool grow();

    char** items_ = nullptr;
    size_t count_ = 0;
    size_t capacity_ = 0;
    bool failed_ = false;
};

extern "C" {
/* Frees a null-terminated list of malloc'd texts and the array itself. */
void zul_free_argv(char** list);
}

#endif

/*
 * The owning text list (see zul_text_list.h).
 */
#include "util/zul_text_list.h"

#include <stdlib.h>
#include <string.h>

#include "util/zul_text.h"

// Keeps an array of malloc'd texts with a null after the last one, which is where zul_free_argv
// stops. Both appends end in adopt, which calls grow before it stores the text and moves the end
// mark. A failure on the way sets failed_, and release leaves that mark as it is.
ZulTextList::~ZulTextList() { zul_free_argv(items_); }

bool ZulTextList::grow()
{
    // The spare slot is for the end mark: with a capacity of 8, the eighth text already doubles
    // the array.
    if (count_ + 1 < capacity_) {
        return true;
    }
    size_t capacity = capacity_ == 0 ? 8 : capacity_ * 2;
    auto* grown = static_cast<char**>(realloc(items_, capacity * sizeof(char*)));
    if (grown == nullptr) {
        return false;
    }
    items_ = grown;
    capacity_ = capacity;
    return true;
}

bool ZulTextList::adopt(char* text)
{
    if (failed_ || text == nullptr || !grow()) {
        // The text belongs to the list from the call on, so it is freed even when refused.
        free(text);
        failed_ = true;
        return false;
    }
    items_[count_++] = text;
    items_[count_] = nullptr;
    return true;
}

bool ZulTextList::append(const char* text, size_t length)
{
    if (failed_ || text == nullptr) {
        failed_ = true;
        return false;
    }
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy == nullptr) {
        failed_ = true;
        return false;
    }
    memcpy(copy, text, length);
    copy[length] = '\0';
    return adopt(copy);
}

bool ZulTextList::append(const char* text)
{
    return text != nullptr ? append(text, strlen(text)) : append(nullptr, 0);
}

char** ZulTextList::release()
{
    char** items = items_;
    items_ = nullptr;
    count_ = 0;
    capacity_ = 0;
    return items;
}

extern "C" void zul_free_argv(char** list)
{
    if (list == nullptr) {
        return;
    }
    for (char** p = list; *p != nullptr; ++p) {
        free(*p);
    }
    free(list);
}

/*
 * The output sink of one formatted-output call: the remaining character
 * slots of the caller's buffer and the next slot.  Every write first takes a
 * slot; a negative count means the buffer is exhausted, and the write that
 * found it so fails.
 */
#ifndef BOUNDED_FORMAT_OUTPUT_SINK_H
#define BOUNDED_FORMAT_OUTPUT_SINK_H

#include "block_copy.h"

namespace bounded::output {

template <typename CharT>
struct SecPrintfStream {
    int count;  /* remaining slots; negative once exhausted */
    CharT* cur; /* next slot */

    bool PutChar(CharT ch)
    {
        if (--count >= 0) {
            *cur++ = ch;
            return true;
        }
        return false;
    }

    /* n copies of ch; fills what is left and fails when they do not fit. */
    bool PutRepeated(CharT ch, long long n)
    {
        if (n <= 0) {
            return true;
        }
        bool fits = n <= count;
        long long todo = fits ? n : (count > 0 ? count : 0);
        for (long long i = 0; i < todo; ++i) {
            cur[i] = ch;
        }
        cur += todo;
        if (!fits) {
            count = -1;
            return false;
        }
        count -= static_cast<int>(n);
        return true;
    }

    /* n characters of text; texts longer than 11 that fit go as one block.
       Text that does not fit is written up to the end of the buffer. */
    bool PutText(const CharT* text, int n)
    {
        CharT* p = cur;
        if (n <= count) {
            if (n > 11) {
                SEC_BLOCK_COPY(p, text, static_cast<size_t>(n) * sizeof(CharT));
            } else {
                for (int i = 0; i < n; ++i) {
                    p[i] = text[i];
                }
            }
            cur = p + n;
            count -= n;
            return true;
        }
        int room = count > 0 ? count : 0;
        for (int i = 0; i < room; ++i) {
            p[i] = text[i];
        }
        cur = p + room;
        count = -1;
        return false;
    }
};

}  // namespace bounded::output

#endif /* BOUNDED_FORMAT_OUTPUT_SINK_H */

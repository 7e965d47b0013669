/*
 * The token buffer into which a floating-point field is collected before it
 * is converted: 350 characters inside the engine, then a heap block that
 * grows to 2n + 1 characters whenever it is full.
 */
#ifndef BOUNDED_FORMAT_INPUT_TOKEN_H
#define BOUNDED_FORMAT_INPUT_TOKEN_H

#include <stddef.h>
#include <stdlib.h>

#include "bounded/bounded.h"

namespace bounded {

template <typename CharT>
class SecFloatToken {
public:
    static constexpr size_t kInlineChars = 350;
    /* A grown buffer may not exceed this many bytes. */
    static constexpr size_t kMaxBytes = 214748360;

    SecFloatToken() = default;
    SecFloatToken(const SecFloatToken&) = delete;
    SecFloatToken& operator=(const SecFloatToken&) = delete;
    /* A buffer that held a field is cleared before it is given up. */
    ~SecFloatToken()
    {
        if (data_ != inline_) {
            (void)memset_s(data_, capacity_ * sizeof(CharT), 0, capacity_ * sizeof(CharT));
            free(data_);
        }
        if (used_) {
            (void)memset_s(inline_, sizeof(inline_), 0, sizeof(inline_));
        }
    }

    void Reset()
    {
        used_ = true;
        length_ = 0;
        data_[0] = CharT(0);
    }

    /* Appends ch; false when the buffer cannot grow any more. */
    bool Push(CharT ch)
    {
        if (length_ + 1 >= capacity_ && !Grow()) {
            return false;
        }
        data_[length_++] = ch;
        data_[length_] = CharT(0);
        return true;
    }

    const CharT* Text() const { return data_; }
    size_t Length() const { return length_; }

private:
    bool Grow()
    {
        size_t newCapacity = capacity_ * 2 + 1;
        size_t newBytes = newCapacity * sizeof(CharT);
        if (newBytes > kMaxBytes) {
            return false;
        }
        CharT* grown = static_cast<CharT*>(malloc(newBytes));
        if (grown == nullptr) {
            return false;
        }
        size_t oldBytes = capacity_ * sizeof(CharT);
        (void)memcpy_s(grown, newBytes, data_, (length_ + 1) * sizeof(CharT));
        (void)memset_s(data_, oldBytes, 0, oldBytes);
        if (data_ != inline_) {
            free(data_);
        }
        data_ = grown;
        capacity_ = newCapacity;
        return true;
    }

    CharT inline_[kInlineChars];
    CharT* data_ = inline_;
    size_t capacity_ = kInlineChars;
    size_t length_ = 0;
    bool used_ = false;
};

}  // namespace bounded

#endif /* BOUNDED_FORMAT_INPUT_TOKEN_H */

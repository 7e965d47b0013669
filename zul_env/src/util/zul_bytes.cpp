/*
 * The growable byte buffer (see zul_bytes.h).
 */
#include "util/zul_bytes.h"

#include <stdlib.h>
#include <string.h>

// Keeps bytes in one malloc'd block that grows by doubling; append reserves room before it copies,
// so a failure leaves the content as it was.
ZulBytes::~ZulBytes() { free(data_); }

bool ZulBytes::reserve_more(size_t n)
{
    if (n <= capacity_ - size_) {
        return true;
    }
    // Keeps the needed total within half of SIZE_MAX, so the doubling below cannot overflow.
    if (n > SIZE_MAX / 2 - size_) {
        return false;
    }
    size_t capacity = capacity_ == 0 ? 256 : capacity_;
    // With 200 bytes held and 400 more wanted, 256 grows to 512, then 1024.
    while (capacity - size_ < n) {
        capacity *= 2;
    }
    void* grown = realloc(data_, capacity);
    if (grown == nullptr) {
        return false;
    }
    data_ = static_cast<uint8_t*>(grown);
    capacity_ = capacity;
    return true;
}

bool ZulBytes::append(const void* bytes, size_t n)
{
    if (n == 0) {
        return true;
    }
    if (!reserve_more(n)) {
        return false;
    }
    memcpy(data_ + size_, bytes, n);
    size_ += n;
    return true;
}

void ZulBytes::clear()
{
    free(data_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

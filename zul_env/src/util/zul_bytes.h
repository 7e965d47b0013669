/*
 * ZulBytes: a growable byte buffer on malloc, for code that cannot use the
 * C++ library's containers (the preloaded library has no C++ runtime).
 * Appends either succeed whole or leave the buffer as it was.
 */
#ifndef ZUL_UTIL_BYTES_H
#define ZUL_UTIL_BYTES_H

#include <stddef.h>
#include <stdint.h>

class ZulBytes {
public:
    ZulBytes() = default;
    ~ZulBytes();
    ZulBytes(const ZulBytes&) = delete;
    ZulBytes& operator=(const ZulBytes&) = delete;

    /* Appends n bytes; false without memory (nothing appended). */
    bool append(const void* bytes, size_t n);
    /* Appends a 32-bit number in the host's byte order. */
    bool append_u32(uint32_t value) { return append(&value, sizeof value); }
    /* Makes room for n more bytes; false without memory. */
    bool reserve_more(size_t n);
    void clear();

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

#endif

/*
 * Integer fields of the bounded scans: digit values, accumulation into an
 * unsigned 64-bit magnitude with overflow detection, and the value stored
 * for each destination kind, saturated where the magnitude does not fit.
 */
#ifndef BOUNDED_FORMAT_INPUT_INTEGER_H
#define BOUNDED_FORMAT_INPUT_INTEGER_H

#include <stdint.h>

#include "format_input_conversion.h"

namespace bounded {

/* The value of ch as a digit of base, or -1. */
inline int SecDigitValue(int64_t ch, unsigned base)
{
    int v;
    if (ch >= '0' && ch <= '9') {
        v = static_cast<int>(ch - '0');
    } else if (ch >= 'a' && ch <= 'f') {
        v = static_cast<int>(ch - 'a' + 10);
    } else if (ch >= 'A' && ch <= 'F') {
        v = static_cast<int>(ch - 'A' + 10);
    } else {
        return -1;
    }
    return v < static_cast<int>(base) ? v : -1;
}

/* Adds one digit; true when the value no longer fits in 64 bits. */
inline bool SecAccumulateDigit(uint64_t& m, unsigned base, unsigned digit)
{
    switch (base) {
    case 10:
        if (m > 0x1999999999999999ULL) {
            return true;
        }
        m *= 10;
        if (m > UINT64_MAX - digit) {
            return true;
        }
        m += digit;
        return false;
    case 8:
        if (m > 0x1FFFFFFFFFFFFFFFULL) {
            return true;
        }
        m = m * 8 + digit;
        return false;
    default:
        if (m > 0x0FFFFFFFFFFFFFFFULL) {
            return true;
        }
        m = m * 16 + digit;
        return false;
    }
}

/* The stored value, before it is cut to the destination's width. */
inline uint64_t SecIntegerResult(uint64_t m, bool negative, bool overflow, bool is64, bool isSigned, int size)
{
    constexpr uint64_t kSignBit = 1ULL << 63;
    constexpr uint64_t kAllOnes = ~0ULL;
    uint64_t negated = 0 - m;
    if (is64) {
        if (isSigned) {
            if (negative) {
                return (overflow || m > kSignBit) ? kSignBit : negated;
            }
            return (overflow || m >= kSignBit) ? static_cast<uint64_t>(INT64_MAX) : m;
        }
        return overflow ? kAllOnes : (negative ? negated : m);
    }
    if (isSigned) {
        if (negative) {
            return (overflow || m > kSignBit) ? 0 : negated;
        }
        return (overflow || m >= kSignBit) ? kAllOnes : m;
    }
    if (size >= kSecSizeInt) {
        if (negative) {
            return (overflow || m > (1ULL << 32)) ? kAllOnes : negated;
        }
        return overflow ? kAllOnes : m;
    }
    return overflow ? kAllOnes : (negative ? negated : m);
}

inline void SecStoreInteger(void* dest, uint64_t value, bool is64, int size)
{
    if (is64) {
        *static_cast<uint64_t*>(dest) = value;
    } else if (size <= kSecSizeChar) {
        *static_cast<unsigned char*>(dest) = static_cast<unsigned char>(value);
    } else if (size == kSecSizeShort) {
        *static_cast<unsigned short*>(dest) = static_cast<unsigned short>(value);
    } else {
        *static_cast<unsigned int*>(dest) = static_cast<unsigned int>(value);
    }
}

}  // namespace bounded

#endif /* BOUNDED_FORMAT_INPUT_INTEGER_H */

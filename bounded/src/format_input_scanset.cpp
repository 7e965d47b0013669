/*
 * The bit map behind a scan set.
 */
#include <stdlib.h>
#include <string.h>

#include "format_input_conversion.h"

namespace bounded {

// Keeps one bit per character code: 256 bits in the object for narrow sets, 65536 bits (8192
// bytes) on the heap for wide ones. The wide map stays null until the first successful Reset,
// which therefore has to come before Add or Contains; later calls reuse the block.
SecScanSet::SecScanSet(bool wide) : bits_(wide ? 65536U : 256U), small_{}, map_(wide ? nullptr : small_) {}

SecScanSet::~SecScanSet()
{
    if (map_ != small_) {
        free(map_);
    }
}

bool SecScanSet::Reset()
{
    if (map_ == nullptr) {
        map_ = static_cast<unsigned char*>(malloc(bits_ / 8));
        if (map_ == nullptr) {
            return false;
        }
    }
    memset(map_, 0, bits_ / 8);
    negated_ = false;
    return true;
}

void SecScanSet::Add(uint32_t ch)
{
    if (ch < bits_) {
        // Code 97 sets bit 1 of byte 12.
        map_[ch >> 3] = static_cast<unsigned char>(map_[ch >> 3] | (1U << (ch & 7U)));
    }
}

void SecScanSet::AddRange(uint32_t low, uint32_t high)
{
    // The clamp also guarantees that the loop ends, even for a high of UINT32_MAX.
    if (high >= bits_) {
        high = bits_ - 1;
    }
    for (uint32_t ch = low; ch <= high; ++ch) {
        Add(ch);
    }
}

bool SecScanSet::Contains(int64_t ch) const
{
    bool inMap = ch >= 0 && ch < static_cast<int64_t>(bits_) &&
                 (map_[static_cast<uint32_t>(ch) >> 3] & (1U << (static_cast<uint32_t>(ch) & 7U))) != 0;
    // Codes outside the map count as unlisted, so a negated set contains them, -1 included.
    return inMap != negated_;
}

}  // namespace bounded

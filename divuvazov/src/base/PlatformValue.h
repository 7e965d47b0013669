/*
 * What a "#if" operand can be worth on one platform (x86-64, aarch64 or
 * another processor), over every build of the code for that platform: one
 * of a few values, or any value at all. A condition can then be true on a
 * platform, false, or both.
 *
 * Kept to MAX_VALUES values; an operand that could take more is any value.
 */
#ifndef DIVUVAZOV_PLATFORMVALUE_H
#define DIVUVAZOV_PLATFORMVALUE_H

#include <array>
#include <cstdint>

#include "base/IdentifyInfo.h"

namespace Divuvazov {

// The three platforms, in the order of their bits (PLATFORM_X86 is bit 0).
constexpr int PLATFORM_COUNT = 3;

constexpr std::uint32_t PlatformBit(int platform)
{
    return std::uint32_t{1} << platform;
}

struct PlatformValue {
    static constexpr int MAX_VALUES = 4;

    // Any value (its truth is not known).
    bool any = false;
    std::uint8_t count = 0;
    std::array<std::int64_t, MAX_VALUES> values{};

    static PlatformValue Any()
    {
        PlatformValue value;
        value.any = true;
        return value;
    }
    static PlatformValue Of(std::int64_t v)
    {
        PlatformValue value;
        value.Add(v);
        return value;
    }
    // 1 where it can hold, 0 where it can fail.
    static PlatformValue Truth(bool canHold, bool canFail)
    {
        PlatformValue value;
        if (canFail) {
            value.Add(0);
        }
        if (canHold) {
            value.Add(1);
        }
        return value;
    }

    // Adds v to the values it can take (any value when they are too many).
    void Add(std::int64_t v)
    {
        if (any) {
            return;
        }
        for (int i = 0; i < count; ++i) {
            if (values[i] == v) {
                return;
            }
        }
        if (count == MAX_VALUES) {
            any = true;
            return;
        }
        values[count++] = v;
    }
    void Join(const PlatformValue& other)
    {
        if (other.any) {
            any = true;
            return;
        }
        for (int i = 0; i < other.count; ++i) {
            Add(other.values[i]);
        }
    }
    bool CanHold() const
    {
        if (any) {
            return true;
        }
        for (int i = 0; i < count; ++i) {
            if (values[i] != 0) {
                return true;
            }
        }
        return false;
    }
    bool CanFail() const
    {
        if (any) {
            return true;
        }
        for (int i = 0; i < count; ++i) {
            if (values[i] == 0) {
                return true;
            }
        }
        return false;
    }
};

// An operand on each of the three platforms.
using PlatformValues = std::array<PlatformValue, PLATFORM_COUNT>;

// Where a whole condition can hold and where it can fail, as platform bits.
struct ConditionTruth {
    std::uint32_t canHold = PLATFORM_ALL;
    std::uint32_t canFail = PLATFORM_ALL;

    static ConditionTruth Of(const PlatformValues& values)
    {
        ConditionTruth truth{0, 0};
        for (int p = 0; p < PLATFORM_COUNT; ++p) {
            if (values[p].CanHold()) {
                truth.canHold |= PlatformBit(p);
            }
            if (values[p].CanFail()) {
                truth.canFail |= PlatformBit(p);
            }
        }
        return truth;
    }
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_PLATFORMVALUE_H */

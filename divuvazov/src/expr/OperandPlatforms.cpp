// The logical operators over the per-platform values of condition operands.
#include "expr/OperandPlatforms.h"

namespace Divuvazov {

OperandPlatforms OperandPlatforms::Constant(std::int64_t value)
{
    OperandPlatforms operand;
    operand.on.fill(PlatformValue::Of(value));
    return operand;
}

OperandPlatforms OperandPlatforms::Anything()
{
    OperandPlatforms operand;
    operand.on.fill(PlatformValue::Any());
    return operand;
}

OperandPlatforms OperandPlatforms::Not(const OperandPlatforms& operand)
{
    OperandPlatforms result;
    for (int p = 0; p < PLATFORM_COUNT; ++p) {
        // Truth takes "can hold" first and "can fail" second, so negation swaps the two: an
        // operand worth only 5 gives a result that can only fail, while one worth 0 or 5 gives a
        // result that can do both.
        result.on[p] = PlatformValue::Truth(operand.on[p].CanFail(), operand.on[p].CanHold());
    }
    return result;
}

OperandPlatforms OperandPlatforms::And(const OperandPlatforms& left, const OperandPlatforms& right)
{
    OperandPlatforms result;
    for (int p = 0; p < PLATFORM_COUNT; ++p) {
        const PlatformValue& l = left.on[p];
        const PlatformValue& r = right.on[p];
        // Each side is judged by itself: with X worth 0 or 1, "X && !X" is told as able to hold.
        // The answer may be too wide in this way.
        result.on[p] = PlatformValue::Truth(l.CanHold() && r.CanHold(), l.CanFail() || r.CanFail());
    }
    return result;
}

OperandPlatforms OperandPlatforms::Or(const OperandPlatforms& left, const OperandPlatforms& right)
{
    OperandPlatforms result;
    for (int p = 0; p < PLATFORM_COUNT; ++p) {
        const PlatformValue& l = left.on[p];
        const PlatformValue& r = right.on[p];
        result.on[p] = PlatformValue::Truth(l.CanHold() || r.CanHold(), l.CanFail() && r.CanFail());
    }
    return result;
}

OperandPlatforms OperandPlatforms::Conditional(const OperandPlatforms& condition, const OperandPlatforms& middle,
                                               const OperandPlatforms& last)
{
    OperandPlatforms result;
    for (int p = 0; p < PLATFORM_COUNT; ++p) {
        // Starts with no value and gathers those of the arms that can be chosen: a condition worth
        // 0 or 1 with arms 2 and 3 gives 2 or 3, a condition worth only 1 gives just 2.
        PlatformValue chosen;
        if (condition.on[p].CanHold()) {
            chosen.Join(middle.on[p]);
        }
        if (condition.on[p].CanFail()) {
            chosen.Join(last.on[p]);
        }
        result.on[p] = chosen;
    }
    return result;
}

}  // namespace Divuvazov

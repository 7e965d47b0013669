// The platform sets of condition operands and their operators.
#include "expr/OperandPlatforms.h"

#include "base/IdentifyInfo.h"

namespace Divuvazov {

namespace {

using Kind = OperandPlatforms::Kind;

OperandPlatforms Neutral()
{
    OperandPlatforms operand;
    operand.kind = Kind::NEUTRAL;
    return operand;
}

// A set of all three platforms constrains nothing.
OperandPlatforms Set(std::uint32_t platforms, bool exclusion)
{
    platforms &= PLATFORM_ALL;
    if (platforms == PLATFORM_ALL) {
        return Neutral();
    }
    OperandPlatforms operand;
    operand.kind = Kind::PLATFORMS;
    operand.platforms = platforms;
    operand.exclusion = exclusion;
    return operand;
}

bool IsConstant(const OperandPlatforms& operand)
{
    return operand.kind == Kind::CONSTANT;
}

}  // namespace

OperandPlatforms OperandPlatforms::OfName(std::uint32_t bits)
{
    return (bits & PLATFORM_ALL) == 0 ? Neutral() : Set(bits, false);
}

OperandPlatforms OperandPlatforms::OfNumber(std::uint32_t bits)
{
    return (bits & PLATFORM_ALL) == 0 ? OperandPlatforms{} : Set(bits, false);
}

OperandPlatforms OperandPlatforms::Not(const OperandPlatforms& operand)
{
    if (operand.kind != Kind::PLATFORMS) {
        return operand;
    }
    return Set(operand.platforms ^ PLATFORM_ALL, !operand.exclusion);
}

OperandPlatforms OperandPlatforms::And(const OperandPlatforms& left, bool leftHolds, const OperandPlatforms& right,
                                       bool rightHolds)
{
    if (IsConstant(left) && !leftHolds) {
        return left;
    }
    if (IsConstant(right) && !rightHolds) {
        return right;
    }
    // A constant that holds and a neutral operand leave the other's set.
    if (left.kind != Kind::PLATFORMS) {
        return IsConstant(left) || right.kind == Kind::PLATFORMS ? right : left;
    }
    if (right.kind != Kind::PLATFORMS) {
        return left;
    }
    if (left.exclusion == right.exclusion) {
        return Set(left.platforms & right.platforms, left.exclusion);
    }
    // An exclusion beside a test of platforms removes none of them.
    return left.exclusion ? right : left;
}

OperandPlatforms OperandPlatforms::Or(const OperandPlatforms& left, bool leftHolds, const OperandPlatforms& right,
                                      bool rightHolds)
{
    if (IsConstant(left) && leftHolds) {
        return left;
    }
    if (IsConstant(right) && rightHolds) {
        return right;
    }
    if (IsConstant(left)) {
        return right;
    }
    if (IsConstant(right)) {
        return left;
    }
    // A neutral operand can hold anywhere.
    if (left.kind == Kind::NEUTRAL || right.kind == Kind::NEUTRAL) {
        return Neutral();
    }
    return Set(left.platforms | right.platforms, left.exclusion || right.exclusion);
}

OperandPlatforms OperandPlatforms::Conditional(const OperandPlatforms& condition, bool conditionHolds,
                                               const OperandPlatforms& middle, bool middleHolds,
                                               const OperandPlatforms& last, bool lastHolds)
{
    const OperandPlatforms chosen = And(condition, conditionHolds, middle, middleHolds);
    const OperandPlatforms other = And(Not(condition), !conditionHolds, last, lastHolds);
    return Or(chosen, conditionHolds && middleHolds, other, !conditionHolds && lastHolds);
}

OperandPlatforms OperandPlatforms::Arithmetic(const OperandPlatforms& left, const OperandPlatforms& right)
{
    if (left.kind == Kind::PLATFORMS && right.kind == Kind::PLATFORMS) {
        return Set(left.platforms | right.platforms, left.exclusion && right.exclusion);
    }
    if (left.kind == Kind::PLATFORMS || right.kind == Kind::CONSTANT) {
        return left;
    }
    return right;
}

std::uint32_t OperandPlatforms::ConditionSet() const
{
    return kind == Kind::PLATFORMS ? platforms : 0;
}

}  // namespace Divuvazov

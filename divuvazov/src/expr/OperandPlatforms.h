/*
 * The platforms (1 x86, 2 ARM, 4 other) on which one operand of an "#if"
 * condition can hold, and how the operators combine them, so that the label
 * of a group is the set of platforms on which it can be taken.
 *
 * An operand is one of three kinds:
 * - a constant (a number that no architecture macro gave): its value
 *   decides, as in C ("0 && X" never holds, "1 || X" always does);
 * - neutral (a name without platform bits, "defined" of one, a __has_
 *   operator): it can hold anywhere and constrains no platform;
 * - a platform set: the platforms where it can hold. A set that came from a
 *   negation ("!defined(__BMI2__)") is marked as an exclusion: beside a test
 *   that names its platforms it removes none of them, since a missing x86
 *   feature does not mean "not x86".
 * A set of all three platforms constrains nothing and is neutral.
 *
 * The evaluator keeps one of these with every operand; ConditionSet gives
 * the condition's platform bits, 0 for a condition that is not
 * platform-specific (neutral, constant, no platform or all three).
 */
#ifndef DIVUVAZOV_OPERANDPLATFORMS_H
#define DIVUVAZOV_OPERANDPLATFORMS_H

#include <cstdint>

namespace Divuvazov {

struct OperandPlatforms {
    enum class Kind : std::uint8_t { CONSTANT, NEUTRAL, PLATFORMS };

    Kind kind = Kind::CONSTANT;
    // PLATFORMS: where the operand can hold, never all three (maybe none).
    std::uint32_t platforms = 0;
    // PLATFORMS: the set is the complement of a test's own platforms.
    bool exclusion = false;

    // A name, or "defined" of one, with the platform bits of its entry (and
    // of the names its replacement uses): neutral without bits.
    static OperandPlatforms OfName(std::uint32_t bits);
    // A number read after the names that gave it were looked up with bits:
    // a constant without bits.
    static OperandPlatforms OfNumber(std::uint32_t bits);

    // The operators; the truth of each operand's value decides for
    // constants.
    static OperandPlatforms Not(const OperandPlatforms& operand);
    static OperandPlatforms And(const OperandPlatforms& left, bool leftHolds, const OperandPlatforms& right,
                                bool rightHolds);
    static OperandPlatforms Or(const OperandPlatforms& left, bool leftHolds, const OperandPlatforms& right,
                               bool rightHolds);
    // "c ? m : e", read as "(c && m) || (!c && e)".
    static OperandPlatforms Conditional(const OperandPlatforms& condition, bool conditionHolds,
                                        const OperandPlatforms& middle, bool middleHolds,
                                        const OperandPlatforms& last, bool lastHolds);
    // Any other operator with two operands (arithmetic, comparison, bitwise):
    // the platforms of both operands that name any.
    static OperandPlatforms Arithmetic(const OperandPlatforms& left, const OperandPlatforms& right);

    // The platform bits of a whole condition: 0 when it is not
    // platform-specific.
    std::uint32_t ConditionSet() const;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_OPERANDPLATFORMS_H */

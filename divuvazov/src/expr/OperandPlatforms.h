/*
 * What one operand of an "#if" condition can be worth on each platform (1
 * x86-64, 2 aarch64, 4 other; base/PlatformValue.h), and how the operators
 * combine these, so that a condition can be told true, false or both on
 * each platform.
 *
 * A number of the source is the same everywhere; a name gives what its
 * definitions make it on each platform (MacroPlatforms.h). Logical
 * operators follow the truth of their operands ("0 && X" never holds, "1 ||
 * X" always does); the other operators combine every value of one operand
 * with every value of the other, as the host's arithmetic does. Operands are
 * taken as independent of each other.
 */
#ifndef DIVUVAZOV_OPERANDPLATFORMS_H
#define DIVUVAZOV_OPERANDPLATFORMS_H

#include <cstdint>

#include "base/PlatformValue.h"
#include "lex/NumberInfo.h"

namespace Divuvazov {

struct OperandPlatforms {
    // Worth 0 everywhere, as a cleared operand is.
    OperandPlatforms() { on.fill(PlatformValue::Of(0)); }
    explicit OperandPlatforms(const PlatformValues& values) : on(values) {}

    PlatformValues on;

    static OperandPlatforms Constant(std::int64_t value);
    static OperandPlatforms Anything();

    static OperandPlatforms Not(const OperandPlatforms& operand);
    static OperandPlatforms And(const OperandPlatforms& left, const OperandPlatforms& right);
    static OperandPlatforms Or(const OperandPlatforms& left, const OperandPlatforms& right);
    static OperandPlatforms Conditional(const OperandPlatforms& condition, const OperandPlatforms& middle,
                                        const OperandPlatforms& last);
    // Any other operator: operation(left, right) on every pair of values,
    // with the unsigned flags of the host's operands; a pair for which it
    // returns false (a division by zero) gives nothing.
    template <typename Operation>
    static OperandPlatforms Combine(const OperandPlatforms& left, bool leftUnsigned, const OperandPlatforms& right,
                                    bool rightUnsigned, Operation operation)
    {
        OperandPlatforms result;
        for (int p = 0; p < PLATFORM_COUNT; ++p) {
            const PlatformValue& l = left.on[p];
            const PlatformValue& r = right.on[p];
            PlatformValue combined;
            if (l.any || r.any) {
                combined = PlatformValue::Any();
            } else {
                for (int i = 0; i < l.count; ++i) {
                    for (int j = 0; j < r.count; ++j) {
                        NumberInfo a{l.values[i], leftUnsigned};
                        const NumberInfo b{r.values[j], rightUnsigned};
                        if (operation(a, b)) {
                            combined.Add(a.value);
                        }
                    }
                }
                if (combined.count == 0) {
                    combined = PlatformValue::Any();
                }
            }
            result.on[p] = combined;
        }
        return result;
    }
    // A prefix operator on every value.
    template <typename Operation>
    static OperandPlatforms Map(const OperandPlatforms& operand, bool isUnsigned, Operation operation)
    {
        OperandPlatforms result;
        for (int p = 0; p < PLATFORM_COUNT; ++p) {
            const PlatformValue& v = operand.on[p];
            if (v.any) {
                result.on[p] = v;
                continue;
            }
            PlatformValue mapped;
            for (int i = 0; i < v.count; ++i) {
                NumberInfo a{v.values[i], isUnsigned};
                operation(a);
                mapped.Add(a.value);
            }
            result.on[p] = mapped;
        }
        return result;
    }

    ConditionTruth Truth() const { return ConditionTruth::Of(on); }
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_OPERANDPLATFORMS_H */

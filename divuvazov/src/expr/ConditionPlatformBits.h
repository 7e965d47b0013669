/*
 * What the names that a condition's macros expand through make of its
 * operands on each platform: every name that the macro table looks up while
 * the condition is read (in the condition and in the expansions of its
 * macros), except inside the operand of defined, which the evaluator looks
 * at itself. Where such a name is not, on some platform, the host's own
 * definition (MacroPlatforms::UsedValues), the first one of them decides
 * what the next operand is worth there: a macro defined as 1 in one group
 * and as 0 in another gives the number it expands to both values.
 *
 * An instance installs itself on the table for as long as it lives and
 * takes the observer it found back on every way out, so that nothing of an
 * evaluation, also of a failed one, is left for the next.
 */
#ifndef DIVUVAZOV_CONDITIONPLATFORMBITS_H
#define DIVUVAZOV_CONDITIONPLATFORMBITS_H

#include <array>
#include <optional>
#include <string>

#include "base/PlatformValue.h"
#include "macro/IdentifyLogger.h"
#include "macro/MacroLookupObserver.h"
#include "macro/MacroPlatforms.h"

class ConditionPlatformBits final : public Divuvazov::MacroLookupObserver {
public:
    using Pending = std::array<std::optional<Divuvazov::PlatformValue>, Divuvazov::PLATFORM_COUNT>;

    explicit ConditionPlatformBits(IdentifyLogger& table) : table_(table), previous_(table.GetLookupObserver())
    {
        table_.SetLookupObserver(this);
    }
    ~ConditionPlatformBits() override { table_.SetLookupObserver(previous_); }
    ConditionPlatformBits(const ConditionPlatformBits&) = delete;
    ConditionPlatformBits& operator=(const ConditionPlatformBits&) = delete;

    void MacroLookedUp(const std::string& name, const Divuvazov::IdentifyInfo& entry) override
    {
        if (inDefinedOperand_) {
            return;
        }
        const auto used = table_.GetPlatforms().UsedValues(name, &entry);
        for (int p = 0; p < Divuvazov::PLATFORM_COUNT; ++p) {
            if (!pending_[p].has_value() && used[p].has_value()) {
                pending_[p] = used[p];
            }
        }
    }

    // Set while the operand of defined is read.
    void SetInDefinedOperand(bool inOperand) { inDefinedOperand_ = inOperand; }
    // What the names looked up since the last call decide, per platform.
    Pending TakePending()
    {
        Pending pending = pending_;
        pending_ = Pending{};
        return pending;
    }

private:
    IdentifyLogger& table_;
    Divuvazov::MacroLookupObserver* previous_;
    Pending pending_{};
    bool inDefinedOperand_ = false;
};

#endif /* DIVUVAZOV_CONDITIONPLATFORMBITS_H */

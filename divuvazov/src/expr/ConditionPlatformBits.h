/*
 * The platform bits of one "#if" or "#elif" condition, gathered from the
 * macro table's lookups while the condition is read: every name looked up
 * (in the condition and in the expansions of its macros) adds the bits of
 * its entry, except inside the operand of defined, whose bits the evaluator
 * works out itself. The bits looked up since the last operand took its own
 * are pending: the next operand the evaluator reads takes them (a name that
 * expands to a number gives that number its platforms).
 *
 * An instance installs itself on the table for as long as it lives and
 * takes the observer it found back on every way out, so that nothing of an
 * evaluation, also of a failed one, is left for the next.
 */
#ifndef DIVUVAZOV_CONDITIONPLATFORMBITS_H
#define DIVUVAZOV_CONDITIONPLATFORMBITS_H

#include <cstdint>
#include <string>

#include "macro/IdentifyLogger.h"
#include "macro/MacroLookupObserver.h"

class ConditionPlatformBits final : public Divuvazov::MacroLookupObserver {
public:
    explicit ConditionPlatformBits(IdentifyLogger& table) : table_(table), previous_(table.GetLookupObserver())
    {
        table_.SetLookupObserver(this);
    }
    ~ConditionPlatformBits() override { table_.SetLookupObserver(previous_); }
    ConditionPlatformBits(const ConditionPlatformBits&) = delete;
    ConditionPlatformBits& operator=(const ConditionPlatformBits&) = delete;

    void MacroLookedUp(const std::string& /*name*/, const Divuvazov::IdentifyInfo& entry) override
    {
        if (!inDefinedOperand_) {
            bits_ |= entry.platformType;
            pending_ |= entry.platformType;
        }
    }

    // Set while the operand of defined is read.
    void SetInDefinedOperand(bool inOperand) { inDefinedOperand_ = inOperand; }
    // Everything gathered so far.
    std::uint32_t Bits() const { return bits_; }
    // The bits gathered since the last call.
    std::uint32_t TakePending()
    {
        const std::uint32_t pending = pending_;
        pending_ = 0;
        return pending;
    }

private:
    IdentifyLogger& table_;
    Divuvazov::MacroLookupObserver* previous_;
    std::uint32_t bits_ = 0;
    std::uint32_t pending_ = 0;
    bool inDefinedOperand_ = false;
};

#endif /* DIVUVAZOV_CONDITIONPLATFORMBITS_H */

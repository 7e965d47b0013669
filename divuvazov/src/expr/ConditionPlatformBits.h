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
 * A macro of the condition itself whose definitions on a platform are not
 * the host's decides there for its whole expansion: the tokens that the
 * expansion holds (counted by the tokenizer) make an operand, and that
 * operand is worth what the macro's definitions are worth there (their
 * texts valued by the DefinitionValuer), however many operands the host's
 * text holds (Boost's BOOST_VERSION_NUMBER(0,0,1) for BOOST_ARCH_X86_64).
 * An expansion that makes no operand of its own leaves the condition any
 * value on those platforms.
 *
 * An instance installs itself on the table for as long as it lives and
 * takes the observer it found back on every way out, so that nothing of an
 * evaluation, also of a failed one, is left for the next.
 */
#ifndef DIVUVAZOV_CONDITIONPLATFORMBITS_H
#define DIVUVAZOV_CONDITIONPLATFORMBITS_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/PlatformValue.h"
#include "macro/IdentifyLogger.h"
#include "macro/MacroLookupObserver.h"
#include "macro/MacroPlatforms.h"

class ExprTokenSource;

class ConditionPlatformBits final : public Divuvazov::MacroLookupObserver {
public:
    using Pending = std::array<std::optional<Divuvazov::PlatformValue>, Divuvazov::PLATFORM_COUNT>;

    // tokens: where the evaluation reads, for the numbers of its tokens;
    // valuer: what the texts of definitions are worth (none: any value).
    explicit ConditionPlatformBits(IdentifyLogger& table, const ExprTokenSource* tokens = nullptr,
                                   Divuvazov::DefinitionValuer* valuer = nullptr)
        : table_(table), previous_(table.GetLookupObserver()), tokens_(tokens), valuer_(valuer)
    {
        table_.SetLookupObserver(this);
    }
    ~ConditionPlatformBits() override { table_.SetLookupObserver(previous_); }
    ConditionPlatformBits(const ConditionPlatformBits&) = delete;
    ConditionPlatformBits& operator=(const ConditionPlatformBits&) = delete;

    void MacroLookedUp(const std::string& name, const Divuvazov::IdentifyInfo& entry) override;
    void ExpansionRead(const std::string& name, const std::string& text, bool closed) override;

    // Set while the operand of defined is read.
    void SetInDefinedOperand(bool inOperand) { inDefinedOperand_ = inOperand; }
    // What the names looked up since the last call decide, per platform.
    Pending TakePending();
    // What the operand made of the tokens numbered first to last is worth
    // where a macro whose expansion they are decides; each expansion is
    // taken once.
    std::optional<Pending> TakeExpansion(std::uint64_t first, std::uint64_t last);
    // The platforms of the expansions that made no operand.
    std::uint32_t UntakenPlatforms() const;

private:
    // The tokens of an expansion whose macro decides on some platforms.
    struct Expansion {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        Pending values{};
    };

    IdentifyLogger& table_;
    Divuvazov::MacroLookupObserver* previous_;
    const ExprTokenSource* tokens_;
    Divuvazov::DefinitionValuer* valuer_;
    Pending pending_{};
    // The first name looked up since the last operand, which the input
    // named itself, and what it is worth on each platform.
    std::optional<std::string> first_;
    Pending firstValues_{};
    std::vector<Expansion> expansions_;
    bool inDefinedOperand_ = false;
};

#endif /* DIVUVAZOV_CONDITIONPLATFORMBITS_H */

// The per-platform values that a condition's macros give its operands, and
// the expansions that stand for one operand each.
#include "expr/ConditionPlatformBits.h"

#include "expr/ExprTokenSource.h"
#include "input/ScannerHandle.h"
#include "lex/TokenScanner.h"

namespace {

bool AnyValue(const ConditionPlatformBits::Pending& values)
{
    for (const auto& value : values) {
        if (value.has_value()) {
            return true;
        }
    }
    return false;
}

// The number of tokens of an expansion's text, as the tokenizer reads them;
// 0 when its last token is the name of a function-like macro, which may
// take arguments from the input after the expansion.
std::uint64_t CountTokens(IdentifyLogger& table, const std::string& text)
{
    ScannerHandle handle(Divuvazov::SCANNER_TEXT_HANDLE);
    handle.TextBufferPushBack(std::vector<unsigned char>(text.begin(), text.end()));
    Divuvazov::ScannerIO io;
    io.scannerHandle = &handle;
    TokenScanner scanner(&io);
    std::uint64_t count = 0;
    bool lastIsCall = false;
    for (;;) {
        if (scanner.ParseNextToken() != 0) {
            return 0;
        }
        const std::uint32_t token = scanner.GetCurToken();
        if (token == Divuvazov::TOKEN_EOF) {
            break;
        }
        ++count;
        lastIsCall = false;
        if (token == Divuvazov::TOKEN_IDENTIFIER) {
            std::string name;
            scanner.GetIdBuf(name);
            const Divuvazov::IdentifyInfo* entry = table.PeekIdentify(name);
            lastIsCall = entry != nullptr && (entry->typeMask & Divuvazov::IDENTIFY_DEFINED) != 0 &&
                         (entry->typeMask & Divuvazov::IDENTIFY_FUNCTION) != 0;
        }
    }
    return lastIsCall ? 0 : count;
}

}  // namespace

void ConditionPlatformBits::MacroLookedUp(const std::string& name, const Divuvazov::IdentifyInfo& entry)
{
    if (inDefinedOperand_) {
        return;
    }
    // The name the input holds is valued with the texts of its
    // definitions; the names its expansion goes through only decide the
    // next operand, as numbers.
    const bool first = !first_.has_value();
    const auto used = table_.GetPlatforms().UsedValues(name, &entry, first ? valuer_ : nullptr);
    if (first) {
        first_ = name;
        firstValues_ = used;
    }
    for (int p = 0; p < Divuvazov::PLATFORM_COUNT; ++p) {
        if (!pending_[p].has_value() && used[p].has_value()) {
            pending_[p] = used[p];
        }
    }
}

void ConditionPlatformBits::ExpansionRead(const std::string& name, const std::string& text, bool closed)
{
    if (!first_.has_value() || *first_ != name) {
        return;
    }
    first_.reset();
    if (!closed || tokens_ == nullptr || !AnyValue(firstValues_)) {
        return;
    }
    const std::uint64_t count = CountTokens(table_, text);
    if (count == 0) {
        return;
    }
    Expansion expansion;
    expansion.first = tokens_->TokenNumber();
    expansion.last = expansion.first + count - 1;
    expansion.values = firstValues_;
    // The macro was the first name: where it decides, it decides alone.
    for (int p = 0; p < Divuvazov::PLATFORM_COUNT; ++p) {
        if (firstValues_[p].has_value()) {
            pending_[p].reset();
        }
    }
    expansions_.push_back(expansion);
}

ConditionPlatformBits::Pending ConditionPlatformBits::TakePending()
{
    Pending pending = pending_;
    pending_ = Pending{};
    first_.reset();
    return pending;
}

std::optional<ConditionPlatformBits::Pending> ConditionPlatformBits::TakeExpansion(std::uint64_t first,
                                                                                    std::uint64_t last)
{
    for (auto it = expansions_.begin(); it != expansions_.end(); ++it) {
        if (it->first == first && it->last == last) {
            Pending values = it->values;
            expansions_.erase(it);
            return values;
        }
    }
    return std::nullopt;
}

std::uint32_t ConditionPlatformBits::UntakenPlatforms() const
{
    std::uint32_t platforms = 0;
    for (const Expansion& expansion : expansions_) {
        for (int p = 0; p < Divuvazov::PLATFORM_COUNT; ++p) {
            if (expansion.values[p].has_value()) {
                platforms |= Divuvazov::PlatformBit(p);
            }
        }
    }
    return platforms;
}

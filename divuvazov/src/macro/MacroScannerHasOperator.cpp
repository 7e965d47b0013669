/*
 * The __has_ operators that ask the host (__has_builtin, __has_attribute,
 * __has_cpp_attribute, __has_c_attribute) where they stand in running
 * text: gcc expands such a call to the host's value, and so does the
 * expansion here, both where the tokenizer meets the name in the source and
 * where an expansion's rescan meets it. The value comes from the answers
 * the run installed on the macro table, the ones its conditions get. In a
 * condition the name stays for the evaluator. __has_include and
 * __has_include_next belong in directives: in running text they are an
 * error, as with gcc.
 */
#include <set>

#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "macro/HasOperator.h"
#include "macro/IdentifyLogger.h"
#include "macro/MacroScanner.h"
#include "lex/CharRules.h"

namespace {

bool IsOperandGap(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' ||
           c == Divuvazov::EXPANSION_SEPARATOR || c == Divuvazov::PLACEHOLDER || c == Divuvazov::NO_EXPAND_MARKER;
}

// The operand of an expanded argument: an identifier, or two joined by
// "::" (gnu::unused); false for anything else.
bool ReadOperand(std::string_view text, std::string& operand)
{
    std::size_t i = 0;
    auto skipGap = [&]() {
        while (i < text.size() && IsOperandGap(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
    };
    auto readName = [&]() {
        skipGap();
        if (LexRules::NameStartLength(text, i) == 0) {
            return false;
        }
        const std::size_t start = i;
        i = LexRules::NameEnd(text, i);
        operand.append(text.substr(start, i - start));
        return true;
    };
    operand.clear();
    if (!readName()) {
        return false;
    }
    skipGap();
    if (i + 1 < text.size() && text[i] == ':' && text[i + 1] == ':') {
        i += 2;
        operand += "::";
        if (!readName()) {
            return false;
        }
        skipGap();
    }
    return i == text.size();
}

}  // namespace

bool MacroScanner::HasOperatorsExpand(const IdentifyLogger* table)
{
    // The lookup observer is installed exactly while a condition is read.
    return table->GetLookupObserver() == nullptr;
}

bool MacroScanner::HasOperatorAllowedInText(const std::string& name)
{
    const Divuvazov::HasOperatorKind kind = Divuvazov::HasOperatorOf(name);
    if (kind == Divuvazov::HasOperatorKind::INCLUDE || kind == Divuvazov::HasOperatorKind::INCLUDE_NEXT) {
        DIVUVAZOV_ERROR("\"%s\" used outside of preprocessing directive", name.c_str());
        return false;
    }
    return true;
}

int MacroScanner::HasOperatorValue(ScannerHandle* handle, IdentifyLogger* table, const std::string& name,
                                   const MacroArgs& args, std::string& value)
{
    std::string operand;
    if (args.size() == 1) {
        // The operand is macro-expanded first, as gcc reads it.
        std::string expanded;
        std::set<std::string> related;
        if (MacroExpand(handle, table, args[0].Text(), expanded, related) != 0) {
            return -1;
        }
        if (!ReadOperand(expanded, operand)) {
            operand.clear();
        }
    }
    if (operand.empty()) {
        DIVUVAZOV_ERROR("macro \"%s\" requires an identifier", name.c_str());
        return -1;
    }
    Divuvazov::HasOperatorAnswers* answers = table->GetHasOperatorAnswers();
    const std::int64_t number = answers != nullptr ? answers->HostAnswer(Divuvazov::HasOperatorOf(name), operand) : 0;
    value = std::to_string(number);
    return 0;
}

/*
 * Substitution: the encoded replacement list of a macro with its arguments
 * put in. A parameter is replaced by its argument expanded on its own, or,
 * as an operand of "##", by the argument as written; "#" stringizes it.
 */
#include <memory>

#include "base/ChTypeLogger.h"
#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "macro/IdentifyLogger.h"
#include "macro/MacroScanner.h"
#include "lex/CharRules.h"

namespace {

// Reads past the end give 0, so the handlers can look a byte or two ahead without a range check.
// PARAMETER_ESCAPE is itself the zero byte, so where the end must not pass for an escape, the
// caller has to compare with the size as well.
unsigned char At(const std::string& text, std::size_t pos)
{
    return pos < text.size() ? static_cast<unsigned char>(text[pos]) : 0;
}

}  // namespace

// Looks the macro up by name and passes its record to the overload below; an unknown name is
// logged and gives -1 with output untouched.
int MacroScanner::MacroExpandText(ScannerHandle* handle, IdentifyLogger* table, const std::string& name,
                                  const MacroArgs& args, std::string& output)
{
    const Divuvazov::IdentifyInfo* info = table->FindIdentify(name);
    if (info == nullptr) {
        DIVUVAZOV_ERROR("%s not found from IdentifyLogger", name.c_str());
        return -1;
    }
    return MacroExpandText(handle, table, *info, args, output);
}

int MacroScanner::MacroExpandText(ScannerHandle* handle, IdentifyLogger* table, const Divuvazov::IdentifyInfo& info,
                                  const MacroArgs& args, std::string& output)
{
    auto work = std::make_unique<SubstitutionArgs>(args);
    Divuvazov::ExpandTextConstContent& content = work->content;
    // A working copy: ReplaceVaOpt may rewrite it for this one call, while the macro's record
    // stays as defined.
    content.text = info.substitutionText;
    // ", ## __VA_ARGS__" drops its comma when the call leaves the variadic
    // argument out, or gives it empty as the only one (F() of F(...)); a
    // variadic argument given empty after others (F(a,)) keeps the comma,
    // as with gcc outside its strict ISO modes.
    const bool variadic = (info.typeMask & Divuvazov::IDENTIFY_VARIADIC) != 0;
    // Parameters count from 1, as in the encoded list, so 0 can stand for "none". For F(a, ...)
    // with two arguments this is 2, the byte DealExpandTextConcat compares with the operand behind
    // "##".
    content.variadicIndex = variadic ? static_cast<std::uint32_t>(args.size()) : 0;
    if (variadic && !args.empty() && !args.back().HoldsToken() && (args.back().IsLeftOut() || args.size() == 1)) {
        content.emptyVariadicIndex = static_cast<std::uint32_t>(args.size());
    }
    // ReplaceVaOpt takes both variadic indices from work, so they must be set before it runs. It
    // also changes the text, so the length is taken only afterwards.
    if (variadic && content.text.find(VA_OPT_NAME) != std::string::npos &&
        ReplaceVaOpt(handle, table, *work, content.text) != 0) {
        return -1;
    }
    content.length = static_cast<std::int32_t>(content.text.size());
    return SubstituteList(handle, table, content, *work, output);
}

// Expands an argument at its first use and keeps the result for later uses in the same invocation,
// ReplaceVaOpt's included. The index counts from 1 and is not checked here, so the caller must
// keep it within 1 to args.size(). Returns null when the expansion fails.
const std::string* MacroScanner::SubstitutionArgs::Expanded(ScannerHandle* handle, IdentifyLogger* table,
                                                            std::size_t index)
{
    if (expanded.empty()) {
        expanded.resize(args.size());
        isExpanded.resize(args.size());
    }
    // A separate flag is needed because an empty string is also a valid finished expansion.
    if (!isExpanded[index - 1]) {
        if (ExpandArgument(handle, table, args[index - 1], expanded[index - 1]) != 0) {
            return nullptr;
        }
        isExpanded[index - 1] = true;
    }
    return &expanded[index - 1];
}

// Copies plain bytes and hands the byte behind each escape to its handler, which moves pos and may
// change the flags. For "x ## y" with both sides parameters, the first escape yields x unexpanded
// and trimmed on the right; the second finds the paste mark, and DealExpandTextConcat dispatches
// again on y's number, which comes out unexpanded and trimmed on the left.
int MacroScanner::SubstituteList(ScannerHandle* handle, IdentifyLogger* table,
                                 Divuvazov::ExpandTextConstContent& content, SubstitutionArgs& work,
                                 std::string& output)
{
    const MacroArgs& args = work.args;
    const std::size_t length = content.text.size();
    std::size_t pos = 0;
    while (pos < length) {
        const unsigned char b = At(content.text, pos);
        if (b != Divuvazov::PARAMETER_ESCAPE) {
            output.push_back(static_cast<char>(b));
            ++pos;
            continue;
        }
        // Fresh for each escape, but kept across dispatches, so that what "##" sets still holds
        // when its right operand is reached.
        Divuvazov::ExpandTextFlags flags;
        ++pos;
        while (pos < length) {
            content.curByte = At(content.text, pos);
            const ExpandTextFunc own = expandTextFuncMap[content.curByte];
            // A byte without a handler of its own is a parameter number.
            const ExpandTextFunc handler = own != nullptr ? own : DealExpandTextDefault;
            int rc = handler(handle, table, content, flags, args, pos, output);
            if (rc == EXPAND_TEXT_DISPATCH) {
                continue;
            }
            if (rc == EXPAND_TEXT_FAILED) {
                return -1;
            }
            if (rc == EXPAND_TEXT_PARAMETER) {
                const std::size_t index = At(content.text, pos);
                ++pos;
                if (flags.expand && index >= 1 && index <= args.size()) {
                    const std::string* expanded = work.Expanded(handle, table, index);
                    if (expanded == nullptr) {
                        return -1;
                    }
                    // Expanded text gets separators at operator edges; the unexpanded operands of
                    // "##" go through DealExpandTextTrim instead, since a separator would stand
                    // between the pasted halves.
                    PutExpandedArgument(*expanded, output);
                } else if (flags.expand) {
                    // A parameter number without a matching argument is treated as an empty
                    // argument.
                    if (DealExpandTextExpand(handle, table, MacroArgument(), output) != 0) {
                        return -1;
                    }
                } else {
                    std::string& arg = work.scratch;
                    arg = GetNthArg(args, index);
                    DealExpandTextTrim(flags, arg, output);
                }
            }
            break;
        }
    }
    return 0;
}

// Two escapes in a row encode one literal zero byte; pos stands on the second of them.
int MacroScanner::DealExpandTextStart(ScannerHandle*, IdentifyLogger*, const Divuvazov::ExpandTextConstContent&,
                                      Divuvazov::ExpandTextFlags&, const MacroArgs&, std::size_t& pos,
                                      std::string& output)
{
    output.push_back('\0');
    ++pos;
    return EXPAND_TEXT_DONE;
}

// The argument number follows the mark, hence the step of two. The argument is taken as written,
// never expanded, and a number out of range stringizes an empty text.
int MacroScanner::DealExpandTextStr(ScannerHandle*, IdentifyLogger*, const Divuvazov::ExpandTextConstContent& content,
                                    Divuvazov::ExpandTextFlags&, const MacroArgs& args,
                                    std::size_t& pos, std::string& output)
{
    const unsigned char index = At(content.text, pos + 1);
    pos += 2;
    return ProcessStr(GetNthArg(args, index), output) == 0 ? EXPAND_TEXT_DONE : EXPAND_TEXT_FAILED;
}

int MacroScanner::DealExpandTextConcat(ScannerHandle*, IdentifyLogger*,
                                       const Divuvazov::ExpandTextConstContent& content,
                                       Divuvazov::ExpandTextFlags& flags, const MacroArgs&,
                                       std::size_t& pos, std::string& output)
{
    const std::size_t paste = pos;
    // The size test comes first because At gives 0 past the end, which would look like another
    // escape when "##" is the last thing in the list.
    if (paste + 1 >= content.text.size() || At(content.text, paste + 1) != Divuvazov::PARAMETER_ESCAPE) {
        // Text follows: the neighbours are adjacent already.
        ++pos;
        return EXPAND_TEXT_DONE;
    }
    flags.expand = false;
    flags.trimLeft = true;
    // ", ## __VA_ARGS__" pastes nothing: with the variadic argument missing
    // it drops the comma, and otherwise the argument follows the comma as
    // written, its leading blank kept.
    const unsigned char index = At(content.text, paste + 2);
    // The escape of this "##" is at paste - 2 + 1, so the byte before it is at paste - 2. That
    // byte must be checked to be text, because parameter number 44 has the same value as a comma.
    // The comma must also be the last byte of output, as that is the one to be dropped.
    if (paste >= 2 && content.variadicIndex != 0 && index == content.variadicIndex &&
        At(content.text, paste - 2) == ',' && IsReplaceListTextByte(content.text, paste - 2) && !output.empty() &&
        output.back() == ',') {
        if (index == content.emptyVariadicIndex) {
            // Overwriting the comma keeps a byte between its neighbours. For g(x, ## __VA_ARGS__)
            // with x given as 1 and the rest left out, "g(1," becomes "g(1" plus a separator, and
            // the list goes on with ")".
            output.back() = static_cast<char>(Divuvazov::EXPANSION_SEPARATOR);
        } else {
            flags.trimLeft = false;
        }
    }
    // Leaves pos on the byte behind the second escape, so the dispatch picks the handler for a
    // parameter or for "#" with the flags set here.
    pos = paste + 2;
    return EXPAND_TEXT_DISPATCH;
}

// Looks behind the parameter number for a "##" and, if there is one, marks the parameter as a left
// operand. It leaves pos on the number, which SubstituteList reads, and leaves trimLeft alone, so
// the middle operand of a ## b ## c is trimmed on both sides.
int MacroScanner::DealExpandTextDefault(ScannerHandle*, IdentifyLogger*,
                                        const Divuvazov::ExpandTextConstContent& content,
                                        Divuvazov::ExpandTextFlags& flags, const MacroArgs&,
                                        std::size_t& pos, std::string&)
{
    if (At(content.text, pos + 1) == Divuvazov::PARAMETER_ESCAPE && pos + 2 < content.text.size() &&
        At(content.text, pos + 2) == Divuvazov::PASTE_MARK) {
        flags.expand = false;
        flags.trimRight = true;
    }
    return EXPAND_TEXT_PARAMETER;
}

int MacroScanner::DealExpandTextExpand(ScannerHandle* handle, IdentifyLogger* table, const MacroArgument& arg,
                                       std::string& output)
{
    auto expanded = std::make_unique<std::string>();
    if (ExpandArgument(handle, table, arg, *expanded) != 0) {
        return -1;
    }
    PutExpandedArgument(*expanded, output);
    return 0;
}

// Expands the argument as a text of its own, then trims its edges; a result of nothing but blanks
// and separators ends up empty.
int MacroScanner::ExpandArgument(ScannerHandle* handle, IdentifyLogger* table, const MacroArgument& arg,
                                 std::string& expanded)
{
    // On the heap: argument expansions nest thousands deep.
    auto ownNames = std::make_unique<std::set<std::string>>();  // names used only inside an argument stay out of the caller's set
    if (MacroExpand(handle, table, arg.Text(), expanded, *ownNames) != 0) {
        return -1;
    }
    TrimWhiteSpace(expanded);
    return 0;
}

// Keeps an operator at the argument's edge from merging with one beside it: if "-" counts as such
// a byte, "-x" with x given as "-1" must not turn into "--1". A lone operator gets a separator on
// both sides, an empty expansion none.
void MacroScanner::PutExpandedArgument(const std::string& expanded, std::string& output)
{
    const auto sep = static_cast<char>(Divuvazov::EXPANSION_SEPARATOR);
    if (!expanded.empty() && ChTypeLogger::IsMultiOperator(static_cast<unsigned char>(expanded.front()))) {
        output.push_back(sep);
    }
    output += expanded;
    if (!expanded.empty() && ChTypeLogger::IsMultiOperator(static_cast<unsigned char>(expanded.back()))) {
        output.push_back(sep);
    }
}

void MacroScanner::DealExpandTextTrim(const Divuvazov::ExpandTextFlags& flags, const std::string& arg,
                                      std::string& output)
{
    std::string text = arg;
    if (flags.trimLeft) {
        TrimLeft(text);
    }
    if (flags.trimRight) {
        TrimRight(text);
        // The last name of the left operand becomes part of a new token: a
        // no-expand marker it carried does not carry over to that token.
        std::size_t marker = 0;
        // The blanks must be gone by now, since the marker is found only when its name runs to the
        // very end of the text.
        if (CalcArgiExpandPos(text, marker)) {
            text.erase(marker, 1);
        }
    }
    output += text;
}

// Unlike TrimRight, this also drops the no-expand marker, because the first name of a right
// operand becomes part of a new token.
void MacroScanner::TrimLeft(std::string& text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto c = static_cast<unsigned char>(text[begin]);
        if (c != ' ' && c != Divuvazov::PLACEHOLDER && c != Divuvazov::NO_EXPAND_MARKER) {
            break;
        }
        ++begin;
    }
    text.erase(0, begin);
}

void MacroScanner::TrimRight(std::string& text)
{
    while (!text.empty()) {
        auto c = static_cast<unsigned char>(text.back());
        if (c != ' ' && c != Divuvazov::PLACEHOLDER) {
            break;
        }
        text.pop_back();
    }
}

// Joins two neighbouring arguments as "##" would: "a " and a marked "foo" give "afoo" without the
// marker.
std::string MacroScanner::DealDefaultCond2(const MacroArgs& args, std::size_t index)
{
    std::string first = GetNthArg(args, index);
    std::string second = GetNthArg(args, index + 1);
    TrimRight(first);
    // Has to be read before TrimLeft, which removes the marker.
    const bool marked = !second.empty() && static_cast<unsigned char>(second.front()) == Divuvazov::NO_EXPAND_MARKER;
    TrimLeft(second);
    std::string joined = first + second;
    // The second's identifier stays blocked when nothing was joined to it.
    if (marked && first.empty() && LexRules::NameStartLength(joined, 0) != 0) {
        joined.insert(0, 1, static_cast<char>(Divuvazov::NO_EXPAND_MARKER));
    }
    return joined;
}

// True when the last marker stands directly before a name that reaches the end of the text. With M
// as the marker, "x+M" followed by "ab" gives position 2; a marked "ab" followed by "+1" gives
// false. pos may be written even then, so callers must go by the result.
bool MacroScanner::CalcArgiExpandPos(const std::string& text, std::size_t& pos)
{
    std::size_t found = text.rfind(static_cast<char>(Divuvazov::NO_EXPAND_MARKER));
    if (found == std::string::npos) {
        return false;
    }
    pos = found;
    if (LexRules::NameStartLength(text, found + 1) == 0) {
        return false;
    }
    return LexRules::NameEnd(text, found + 1) == text.size();
}

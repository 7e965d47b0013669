/*
 * The expansion engine's lookup tables and its small text helpers. The
 * tables are constant 256-entry arrays indexed by the byte; an empty handler
 * entry means the byte has no handler of its own.
 */
#include <array>
#include <string>
#include <utility>

#include "base/ChTypeLogger.h"
#include "base/DivuvazovMarkers.h"
#include "macro/MacroScanner.h"

namespace {

// Covers ASCII only, with "$" allowed as in gcc; digits are left out, as they have a class of
// their own.
constexpr bool IsAsciiIdentifierStart(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' || b == '$';
}

// Sorts each byte into the class the expansion acts on. Bytes from 0x80 up, such as those of UTF-8
// names, stay EXPAND_ORDINARY unless one is the no-expand marker.
constexpr std::array<MacroScanner::MacroExpandIndex, 256> MakeExpandClasses()
{
    std::array<MacroScanner::MacroExpandIndex, 256> table{};
    // The counter is an int because an unsigned char wraps at 255 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        auto b = static_cast<unsigned char>(c);
        MacroScanner::MacroExpandIndex index = MacroScanner::EXPAND_ORDINARY;
        if (b == '"') {
            index = MacroScanner::EXPAND_DOUBLE_QUOTE;
        } else if (b == '\'') {
            index = MacroScanner::EXPAND_SINGLE_QUOTE;
        } else if (b == Divuvazov::NO_EXPAND_MARKER) {
            index = MacroScanner::EXPAND_NO_EXPAND_MARKER;
        } else if (b == 0) {
            index = MacroScanner::EXPAND_TEXT_END;
        } else if (b == '.') {
            index = MacroScanner::EXPAND_DOT;
        } else if (b >= '0' && b <= '9') {
            index = MacroScanner::EXPAND_DIGIT;
        } else if (IsAsciiIdentifierStart(b)) {
            index = MacroScanner::EXPAND_IDENTIFIER;
        }
        table[c] = index;
    }
    return table;
}

// Entries not set here stay null. The comma goes to DealScanArgDot, while the dot itself has no
// handler; "/" and "*" share one handler, and the six blanks are the same ones IsWhite accepts.
constexpr std::array<MacroScanner::ScanArgFunc, 256> MakeScanArgHandlers()
{
    std::array<MacroScanner::ScanArgFunc, 256> table{};
    table['('] = MacroScanner::DealLeftBrackkets;
    table[')'] = MacroScanner::DealRightBrackets;
    table[','] = MacroScanner::DealScanArgDot;
    for (unsigned char c : {' ', '\t', '\r', '\n', '\v', '\f'}) {
        table[c] = MacroScanner::DealScanArgSpace;
    }
    table['"'] = MacroScanner::DealScanArgDoubleQuotes;
    table['\''] = MacroScanner::DealScanArgApoStrophe;
    table['/'] = MacroScanner::DealScanArgComment;
    table['*'] = MacroScanner::DealScanArgComment;
    return table;
}

// Only the three marks get a handler; SubstituteList takes any other byte behind an escape as a
// parameter number. A parameter must therefore never be encoded with the value of one of these
// marks.
constexpr std::array<MacroScanner::ExpandTextFunc, 256> MakeExpandTextHandlers()
{
    std::array<MacroScanner::ExpandTextFunc, 256> table{};
    table[Divuvazov::PARAMETER_ESCAPE] = MacroScanner::DealExpandTextStart;
    table[Divuvazov::STRINGIZE_MARK] = MacroScanner::DealExpandTextStr;
    table[Divuvazov::PASTE_MARK] = MacroScanner::DealExpandTextConcat;
    return table;
}

}  // namespace

// The arrays must be indexed with an unsigned char: a plain char above 127 can be negative.
const std::array<MacroScanner::MacroExpandIndex, 256> MacroScanner::expMap = MakeExpandClasses();
const std::array<MacroScanner::ScanArgFunc, 256> MacroScanner::scanArgFuncMap = MakeScanArgHandlers();
const std::array<MacroScanner::ExpandTextFunc, 256> MacroScanner::expandTextFuncMap = MakeExpandTextHandlers();

// Leaves expMap alone, which is filled by its definition, and sets up ChTypeLogger, whose operator
// test PutExpandedArgument uses.
void MacroScanner::InitexpMap()
{
    ChTypeLogger::Init();
}

// Does nothing, as scanArgFuncMap is complete from its definition.
void MacroScanner::InitScanArgFuncMap() {}

bool MacroScanner::IsWhite(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

// Counts from 1 and returns a copy of the argument as written. Index 0 or one past the last
// argument gives an empty string, so the callers for "#" and "##" need no range check.
std::string MacroScanner::GetNthArg(const MacroArgs& args, std::size_t index)
{
    if (index == 0 || index > args.size()) {
        return std::string();
    }
    return std::string(args[index - 1].Text());
}

namespace {
// Of the white space only the blank counts here, so a tab or newline stops the trimming.
bool IsTrimmable(unsigned char c)
{
    return c == ' ' || c == Divuvazov::EXPANSION_SEPARATOR || c == Divuvazov::PLACEHOLDER;
}
}  // namespace

// Strips both edges but keeps the fact that a placeholder was there. With P as the placeholder, "
// P P x " has its first kept byte at 5, sees a placeholder before it and none behind, and becomes
// "Px".
void MacroScanner::TrimWhiteSpace(std::string& text)
{
    // A run of placeholders stands for what one placeholder stands for: an
    // edge keeps one, so that texts expanded in one another (M(M(M(x))))
    // do not gather a placeholder per level.
    auto hasPlaceholder = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (static_cast<unsigned char>(text[i]) == Divuvazov::PLACEHOLDER) {
                return true;
            }
        }
        return false;
    };
    const auto placeholder = static_cast<char>(Divuvazov::PLACEHOLDER);
    std::size_t begin = 0;
    while (begin < text.size() && IsTrimmable(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    if (begin == text.size()) {
        // Only edge bytes: what remains is a placeholder, if there was one.
        text.assign(hasPlaceholder(0, text.size()) ? 1 : 0, placeholder);
        return;
    }
    std::size_t end = text.size();
    while (end > begin && IsTrimmable(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    const bool front = hasPlaceholder(0, begin);
    const bool back = hasPlaceholder(end, text.size());
    if (!front && !back && begin == 0 && end == text.size()) {
        return;
    }
    std::string trimmed;
    // Two extra bytes leave room for a placeholder at each edge.
    trimmed.reserve(end - begin + 2);
    if (front) {
        trimmed.push_back(placeholder);
    }
    trimmed.append(text, begin, end - begin);
    if (back) {
        trimmed.push_back(placeholder);
    }
    text = std::move(trimmed);
}

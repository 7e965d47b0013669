/*
 * __VA_OPT__ in the replacement list of a variadic macro. Before the
 * substitution of one invocation, each "__VA_OPT__ ( ... )" of the encoded
 * list is replaced, as gcc does: by its content when the variable
 * arguments hold a token once macro-expanded, and otherwise by nothing,
 * which as an operand of "##" is a placemarker (a ## __VA_OPT__(b) ## c
 * pastes a and c). A "#" in front of it stringizes the content with the
 * arguments put in: "" when it is left out.
 */
#include <string>

#include "base/ChTypeLogger.h"
#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "macro/MacroScanner.h"
#include "lex/CharRules.h"

namespace {

unsigned char At(const std::string& text, std::size_t pos)
{
    return pos < text.size() ? static_cast<unsigned char>(text[pos]) : 0;
}

// The length of the escape sequence at pos (its 0x00 byte).
std::size_t EscapeLength(const std::string& list, std::size_t pos)
{
    return At(list, pos + 1) == Divuvazov::STRINGIZE_MARK ? 3 : 2;
}

// A byte of a name or a number: a UTF-8 sequence's bytes count.
bool IsNameByte(unsigned char c)
{
    return ChTypeLogger::IsIdentify(c) || LexRules::IsUtf8Byte(c);
}

bool IsPasteAt(const std::string& list, std::size_t pos)
{
    return At(list, pos) == Divuvazov::PARAMETER_ESCAPE && At(list, pos + 1) == Divuvazov::PASTE_MARK;
}

// The length of the unit at pos: an escape sequence, a string or character
// literal, or one byte.
std::size_t UnitLength(const std::string& list, std::size_t pos, bool afterNameByte)
{
    const unsigned char c = At(list, pos);
    if (c == Divuvazov::PARAMETER_ESCAPE) {
        return EscapeLength(list, pos);
    }
    // A quote inside a number is a digit separator (1'000).
    if (c == '"' || (c == '\'' && !afterNameByte)) {
        std::size_t end = pos + 1;
        while (end < list.size() && At(list, end) != c) {
            end += At(list, end) == '\\' ? 2 : 1;
        }
        return std::min(end + 1, list.size()) - pos;
    }
    return 1;
}

void TrimBlanks(std::string& text)
{
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(0, begin);
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
}

}  // namespace

int MacroScanner::ReplaceVaOpt(ScannerHandle* handle, IdentifyLogger* table, SubstitutionArgs& work,
                               std::string& list)
{
    const std::string name = VA_OPT_NAME;
    bool present = false;
    if (!work.args.empty()) {
        const std::string* expanded = work.Expanded(handle, table, work.args.size());
        if (expanded == nullptr) {
            return -1;
        }
        present = MacroArgument::HoldsToken(*expanded);
    }
    std::string out;
    out.reserve(list.size());
    bool afterNameByte = false;  // the last unit copied is a byte of a name or number
    bool afterHash = false;      // the last unit copied is the text "#"
    bool afterPaste = false;     // the last unit copied is "##"
    std::size_t pos = 0;
    while (pos < list.size()) {
        if (afterNameByte || list.compare(pos, name.size(), name) != 0 || IsNameByte(At(list, pos + name.size()))) {
            const std::size_t length = UnitLength(list, pos, afterNameByte);
            const unsigned char c = At(list, pos);
            afterHash = length == 1 && c == '#';
            afterPaste = IsPasteAt(list, pos);
            afterNameByte = length == 1 && IsNameByte(c);
            out.append(list, pos, length);
            pos += length;
            continue;
        }
        // The content between the parentheses that follow the name.
        std::size_t open = pos + name.size();
        while (At(list, open) == ' ') {
            ++open;
        }
        if (At(list, open) != '(') {
            DIVUVAZOV_ERROR("__VA_OPT__ must be followed by an open parenthesis");
            return -1;
        }
        std::size_t close = open + 1;
        for (int depth = 1; close < list.size(); close += UnitLength(list, close, false)) {
            const unsigned char c = At(list, close);
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            if (depth == 0) {
                break;
            }
        }
        if (close >= list.size()) {
            DIVUVAZOV_ERROR("unterminated __VA_OPT__");
            return -1;
        }
        std::string content = list.substr(open + 1, close - open - 1);
        TrimBlanks(content);
        pos = close + 1;
        if (!present) {
            content.clear();
        }
        if (afterHash) {
            out.pop_back();
            Divuvazov::ExpandTextConstContent inner;
            inner.text = content;
            inner.length = static_cast<std::int32_t>(content.size());
            inner.emptyVariadicIndex = work.content.emptyVariadicIndex;
            inner.variadicIndex = work.content.variadicIndex;
            std::string substituted;
            if (SubstituteList(handle, table, inner, work, substituted) != 0 ||
                ProcessStr(substituted, out) != 0) {
                return -1;
            }
            afterHash = afterPaste = false;
            afterNameByte = false;
            continue;
        }
        if (content.empty()) {
            // A placemarker: pasted to a neighbour, it leaves the neighbour.
            std::size_t next = pos;
            while (At(list, next) == ' ') {
                ++next;
            }
            if (afterPaste) {
                out.resize(out.size() - 2);
                afterPaste = false;
            } else if (IsPasteAt(list, next)) {
                pos = next + 2;
            }
            continue;
        }
        out += content;
        afterHash = false;
        afterPaste = IsPasteAt(content, content.size() - std::min<std::size_t>(content.size(), 2));
        afterNameByte = IsNameByte(static_cast<unsigned char>(content.back()));
    }
    list = std::move(out);
    return 0;
}

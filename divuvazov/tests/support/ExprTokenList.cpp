/*
 * Cuts an expression text into tokens once, in the constructor, and then hands them out one at a
 * time. All reading goes through Advance, which moves the position, looks names up in the table on
 * request and can be told to fail. The type numbers given here are the ones the evaluator sees,
 * with 30 for a number, 31 for a name and 34 for the closing line feed.
 */
#include "ExprTokenList.h"

#include <cctype>
#include <cstring>

#include "macro/IdentifyLogger.h"

namespace {

struct Punctuator {
    const char* text;
    std::uint32_t type;
};

// Longest first.
const Punctuator kPunctuators[] = {
    {"&&", 10}, {"||", 11}, {"<=", 13}, {">=", 15}, {"==", 16}, {"!=", 17}, {"<<", 18}, {">>", 19},
    {"+", 1},   {"-", 2},   {"*", 3},   {"/", 4},   {"%", 5},   {"!", 6},   {"&", 7},   {"|", 8},
    {"^", 9},   {"<", 12},  {">", 14},  {"=", 20},  {"#", 21},  {"~", 22},  {"(", 24},  {")", 25},
    {"?", 26},  {":", 28},  {",", 29},  {";", 36},
};

bool IdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

}  // namespace

// An unknown byte does not stop the lexer: it is skipped and lexed turns false, so a test can
// check that its text was understood.
ExprTokenList::ExprTokenList(IdentifyLogger* tableIn, const std::string& text, bool fileHandleIn)
    : table(tableIn), fileHandle(fileHandleIn)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        Token token;
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            std::uint64_t value = 0;
            bool overflow = false;
            unsigned base = 10;
            if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                base = 16;
                i += 2;
            } else if (c == '0') {
                base = 8;
            }
            // Digits are gathered by base: "0x1F" gives 1 * 16 + 15 = 31 and "017" gives 1 * 8 + 7
            // = 15. A digit too large for the base ends the number.
            while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) != 0) {
                const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
                const unsigned digit = d <= '9' ? static_cast<unsigned>(d - '0') : static_cast<unsigned>(d - 'a' + 10);
                if (digit >= base) {
                    break;
                }
                const std::uint64_t next = value * base + digit;
                // Dividing back reveals a wrap: for 18446744073709551616 the last step yields 0,
                // and 0 / 10 is not the value before it.
                overflow = overflow || next / base != value;
                value = next;
                ++i;
            }
            // A constant beyond INT64_MAX is unsigned even without a suffix, so
            // 9223372036854775808 keeps its bits in the signed field and is marked unsigned.
            bool isUnsigned = value > static_cast<std::uint64_t>(INT64_MAX) || overflow;
            while (i < text.size() && std::strchr("uUlL", text[i]) != nullptr) {
                isUnsigned = isUnsigned || text[i] == 'u' || text[i] == 'U';
                ++i;
            }
            token.type = 30;
            token.number.value = static_cast<std::int64_t>(value);
            token.number.isUnsigned = isUnsigned;
        } else if (c == '\'' && i + 2 < text.size() && text[i + 2] == '\'') {
            token.type = 30;
            // The cast keeps the value between 0 and 255, also where char is signed; 'A' gives 65.
            token.number.value = static_cast<unsigned char>(text[i + 1]);
            i += 3;
        } else if (IdentifierChar(c)) {
            const std::size_t start = i;
            while (i < text.size() && IdentifierChar(text[i])) {
                ++i;
            }
            token.type = 31;
            token.text = text.substr(start, i - start);
        } else {
            const Punctuator* match = nullptr;
            // The first match wins, so the table's order matters: "<=" must be tried before "<",
            // or it would come out as 12 and 20 instead of 13.
            for (const Punctuator& p : kPunctuators) {
                if (text.compare(i, std::strlen(p.text), p.text) == 0) {
                    match = &p;
                    break;
                }
            }
            if (match == nullptr) {
                lexed = false;
                ++i;
                continue;
            }
            token.type = match->type;
            token.text = match->text;
            i += std::strlen(match->text);
        }
        tokens.push_back(token);
    }
    Token lineFeed;
    lineFeed.type = 34;
    tokens.push_back(lineFeed);
}

// A negative failAfter never fails. After FailAfter(2) two reads succeed, and the third and all
// later ones return -1, leaving the current token as it was. Reading past the end keeps giving
// line feeds without moving the position.
int ExprTokenList::Advance(bool expand)
{
    if (failAfter == 0) {
        return -1;
    }
    if (failAfter > 0) {
        --failAfter;
    }
    if (position < tokens.size()) {
        current = tokens[position++];
    } else {
        current = Token{};
        current.type = 34;
    }
    if (expand && current.type == 31) {
        Divuvazov::IdentifyInfo ignored;
        // The entry itself is not needed; the lookup is made for its effect on the table.
        table->GetIdentify(current.text, ignored);
    }
    return 0;
}

// An unknown name yields no bits, and an undefined or function-like one just its own. Related
// names count for defined object-like macros alone. None of these cases is an error, so the result
// is 0 throughout.
int ExprTokenList::GetCondMacroExpandPlatformType(Divuvazov::IdentifyInfo& info, const std::string& name,
                                                  std::uint32_t& platformType)
{
    platformType = 0;
    if (!table->GetIdentify(name, info)) {
        return 0;
    }
    platformType = info.platformType;
    if ((info.typeMask & Divuvazov::IDENTIFY_DEFINED) == 0 || (info.typeMask & Divuvazov::IDENTIFY_FUNCTION) != 0) {
        return 0;
    }
    auto it = relations.find(name);
    if (it != relations.end()) {
        table->GetMacroPlatformTypeFromRelatedMacro(it->second, platformType);
    }
    return 0;
}

// Accepts the angle form alone, reading "<", "sys", "/", "stat", ">" as "sys/stat". A line feed
// before ">" gives -1, with name holding the part read so far.
int ExprTokenList::ReadHeaderName(std::string& name, bool& angleForm)
{
    if (Advance(true) != 0 || current.type != 12) {
        return -1;
    }
    angleForm = true;
    name.clear();
    for (;;) {
        if (Advance(false) != 0 || current.type == 34) {
            return -1;
        }
        if (current.type == 14) {
            return 0;
        }
        name += current.text;
    }
}

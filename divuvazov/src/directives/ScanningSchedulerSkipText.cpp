#include "directives/ScanningSchedulerSkipText.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "input/ScannerHandle.h"
#include "lex/ByteCursor.h"
#include "lex/CharRules.h"
#include "lex/CommentRules.h"
#include "lex/LiteralRules.h"
#include "lex/Omit.h"
#include "lex/RawStringRules.h"

namespace CondSkipText {
namespace {

using LexRules::IsIdentifierStart;

// The bytes from 0x80 on are word characters here: a word that holds them
// stays one word, and no byte of it opens a literal.
bool IsIdentifierChar(unsigned char c)
{
    return LexRules::IsIdentifierChar(c, LexRules::HighBytes::IDENTIFIER);
}

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// A byte that is a piece of its own and starts nothing: SkipPiece only
// consumes it.
bool IsPlainByte(unsigned char c)
{
    return c != '\n' && c != '"' && c != '\'' && c != '/' && !IsIdentifierChar(c);
}

unsigned char Front(const ScannerHandle& handle)
{
    return handle.InputBufferQworkFront();
}

void Consume(ScannerHandle& handle)
{
    handle.InputBufferQworkPopFront();
}

// Consumes the bytes that inRun accepts, from the current one on.
template <typename InRun>
void SkipRun(ScannerHandle& handle, InRun inRun)
{
    handle.InputBufferTakeRun(inRun, [](std::string_view) {});
}

// After "/*": up to and including "*/", over as many lines as it takes. A
// comment still open at the end of the input ends there.
void SkipBlockComment(ScannerHandle& handle)
{
    LexRules::HandleCursor in(handle);
    LexRules::SkipBlockCommentBody(in);
}

// Up to the line feed, which stays current.
void SkipToLineEnd(ScannerHandle& handle)
{
    LexRules::HandleCursor in(handle);
    LexRules::SkipLineCommentBody(in);
}

// After the opening quote: up to and including the closing one, or up to
// the line feed when the literal is not closed on its line, with gcc's
// warning.
void SkipQuoted(ScannerHandle& handle, unsigned char quote)
{
    LexRules::HandleCursor in(handle);
    if (!LexRules::SkipQuotedBody(in, quote)) {
        Omit::ReportOpenLiteral(handle, quote);
    }
}

// The identifier right before a double quote makes it a raw string when it
// is one of the raw prefixes; only its first four bytes are kept.
struct WordStart {
    char bytes[4] = {};
    std::size_t length = 0;

    void Add(unsigned char c)
    {
        if (length < sizeof bytes) {
            bytes[length] = static_cast<char>(c);
        }
        ++length;
    }
    bool IsRawPrefix() const
    {
        return length <= sizeof bytes && LexRules::IsRawStringPrefix(std::string_view(bytes, length));
    }
};

// After R": the delimiter, "(", the body and ")" delimiter "\"". A
// delimiter that no raw string may have makes the text an ordinary string
// literal from there on.
void SkipRawString(ScannerHandle& handle)
{
    std::string delimiter;
    for (;;) {
        if (AtInputEnd(handle)) {
            return;
        }
        const unsigned char c = Front(handle);
        if (c == '(') {
            Consume(handle);
            break;
        }
        if (c == '"') {
            Consume(handle);
            return;
        }
        if (!LexRules::IsRawDelimiterChar(c) || delimiter.size() == LexRules::RAW_DELIMITER_MAX) {
            SkipQuoted(handle, '"');
            return;
        }
        delimiter.push_back(static_cast<char>(c));
        Consume(handle);
    }
    const std::string closing = ")" + delimiter;
    std::string tail;  // the last closing.size() characters of the body
    while (!AtInputEnd(handle)) {
        const unsigned char c = Front(handle);
        Consume(handle);
        if (c == '"' && tail == closing) {
            return;
        }
        tail.push_back(static_cast<char>(c));
        if (tail.size() > closing.size()) {
            tail.erase(0, tail.size() - closing.size());
        }
    }
}

// One piece of a text line starting at the current character, which is not
// the line feed: a comment, a literal, an identifier or number, or one byte.
void SkipPiece(ScannerHandle& handle)
{
    const unsigned char c = Front(handle);
    if (IsIdentifierChar(c)) {
        WordStart word;
        handle.InputBufferTakeRun(IsIdentifierChar, [&word](std::string_view run) {
            for (char b : run) {
                word.Add(static_cast<unsigned char>(b));
            }
        });
        if (!AtInputEnd(handle) && Front(handle) == '"') {
            Consume(handle);
            if (word.IsRawPrefix()) {
                SkipRawString(handle);
            } else {
                SkipQuoted(handle, '"');
            }
        }
        return;
    }
    Consume(handle);
    if (c == '"' || c == '\'') {
        SkipQuoted(handle, c);
        return;
    }
    if (c == '/' && !AtInputEnd(handle)) {
        if (Front(handle) == '*') {
            Consume(handle);
            SkipBlockComment(handle);
        } else if (Front(handle) == '/') {
            SkipToLineEnd(handle);
        }
    }
}

}  // namespace

bool AtInputEnd(const ScannerHandle& handle)
{
    return handle.InputBufferQworkEmpty();
}

bool SkipBlanks(ScannerHandle& handle)
{
    while (!AtInputEnd(handle)) {
        const unsigned char c = Front(handle);
        if (IsBlank(c)) {
            Consume(handle);
            continue;
        }
        if (c != '/') {
            return true;
        }
        Consume(handle);
        if (AtInputEnd(handle)) {
            return false;
        }
        if (Front(handle) == '*') {
            Consume(handle);
            SkipBlockComment(handle);
            continue;
        }
        if (Front(handle) == '/') {
            SkipToLineEnd(handle);
            return true;
        }
        return false;
    }
    return true;
}

void SkipRestOfLine(ScannerHandle& handle)
{
    while (!AtInputEnd(handle)) {
        SkipRun(handle, IsPlainByte);
        if (AtInputEnd(handle)) {
            return;
        }
        if (Front(handle) == '\n') {
            Consume(handle);
            return;
        }
        SkipPiece(handle);
    }
}

std::string ReadDirectiveName(ScannerHandle& handle)
{
    std::string name;
    if (!SkipBlanks(handle) || AtInputEnd(handle) || !IsIdentifierStart(Front(handle))) {
        return name;
    }
    while (!AtInputEnd(handle) && IsIdentifierChar(Front(handle))) {
        name.push_back(static_cast<char>(Front(handle)));
        Consume(handle);
    }
    return name;
}

std::string PeekLineText(const ScannerHandle& handle)
{
    // A definition's value is short; a longer text is no plain number.
    constexpr std::size_t kPeekBytes = 512;
    unsigned char bytes[kPeekBytes];
    const std::size_t n = handle.PeekBytes(bytes, kPeekBytes);
    std::string text;
    for (std::size_t i = 0; i < n && bytes[i] != '\n'; ++i) {
        if (bytes[i] == '/' && i + 1 < n && bytes[i + 1] == '/') {
            break;
        }
        if (bytes[i] == '/' && i + 1 < n && bytes[i + 1] == '*') {
            std::size_t end = i + 2;
            while (end + 1 < n && bytes[end] != '\n' && !(bytes[end] == '*' && bytes[end + 1] == '/')) {
                ++end;
            }
            if (end + 1 >= n || bytes[end] == '\n') {
                break;
            }
            text.push_back(' ');
            i = end + 1;
            continue;
        }
        text.push_back(static_cast<char>(bytes[i]));
    }
    return text;
}

bool ConditionIsZero(const ScannerHandle& handle)
{
    const std::string text = PeekLineText(handle);
    std::size_t i = text.find_first_not_of(" \t\r\f\v");
    if (i == std::string::npos || text[i] != '0') {
        return false;
    }
    return text.find_first_not_of(" \t\r\f\v", i + 1) == std::string::npos;
}

void DropRestOfDirectiveLine(ScannerHandle& handle)
{
    while (!AtInputEnd(handle) && Front(handle) != '\n') {
        SkipPiece(handle);
        SkipRun(handle, IsPlainByte);
    }
}

}  // namespace CondSkipText

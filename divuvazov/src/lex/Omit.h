/*
 * Readers that step over the lexical pieces the preprocessor does not look
 * inside: comments, runs of white space, identifiers, and string, character
 * and raw-string literals.
 *
 * Comments and white space are dropped; identifiers and literals are appended
 * to a buffer. The literal readers are templates over that buffer: a plain
 * byte container receives the characters as they are, a StringizedText
 * (MacroScanner::TransformStr) receives them escaped for the "#" operator.
 * They are called with the opening quote already consumed and appended.
 */
#ifndef DIVUVAZOV_OMIT_H
#define DIVUVAZOV_OMIT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/DivuvazovLog.h"
#include "input/ScannerHandle.h"
#include "input/ScannerPlace.h"
#include "lex/LiteralOrigin.h"
#include "lex/RawStringRules.h"
#include "lex/StringizedText.h"

namespace Omit {

// Where a raw-string literal's reader stands.
enum class Raw : std::uint16_t {
    DELIMITER = 0,  // reading the delimiter up to "("
    STRING = 1,     // inside the string
    END = 2,        // matching ")" delimiter "\""
};

// Longest raw-string delimiter accepted: one byte longer than a raw string
// may have (LexRules::RAW_DELIMITER_MAX).
constexpr std::size_t RAW_DELIMITER_MAX = LexRules::RAW_DELIMITER_MAX + 1;

// State of one raw-string literal. The delimiter store has room for the
// longest delimiter plus the 0 that ends it.
struct RawStrState {
    unsigned char delimiter[RAW_DELIMITER_MAX + 1] = {};
    std::uint64_t index = 0;
    Raw status = Raw::DELIMITER;
};

// Results of one raw-string step.
constexpr int RAW_CONTINUE = 0;
constexpr int RAW_CLOSED = 1;
constexpr int RAW_FAILED = -1;

// Comments, called after the opening "/*" or "//" was consumed.
// 0, or -1 after an ERROR line when the input ends inside the comment.
int OmitCComment(ScannerHandle* handle);
int OmitCppComment(ScannerHandle* handle);

// Blanks, tabs, carriage returns and comments. Stops before any other
// character, and before the line feed that ends a line comment.
int OmitWhiteSpace(ScannerHandle* handle);
int OmitWhiteSpaceForCComment(ScannerHandle* handle);
int OmitWhiteSpaceForCppComment(ScannerHandle* handle);

// Appends the identifier characters at the front of the input.
void InIdentifier(ScannerHandle* handle, std::string& buffer);
void InIdentifier(ScannerHandle* handle, std::vector<unsigned char>& buffer);
void InIdentifierContext(ScannerHandle* handle, std::string& buffer);
void InIdentifierContext(ScannerHandle* handle, std::vector<unsigned char>& buffer);
void InIdentifierArray(ScannerHandle* handle, std::string& buffer);
void InIdentifierArray(ScannerHandle* handle, std::vector<unsigned char>& buffer);

// Raw-string steps: one consumed character in the given status.
int OmitDealRawStrRawStartStatus(RawStrState& state, unsigned char c);
int OmitDealRawStrRawStringStatus(RawStrState& state, unsigned char c);
int OmitDealRawStrRawEndStatus(RawStrState& state, unsigned char c);

// True on a source-file handle (type 1).
bool IsFileHandle(ScannerHandle* handle);
// True when the literal readers have no more input: the handle is exhausted
// or its current character is the byte 0.
bool LiteralInputEnds(ScannerHandle* handle);
// True when the current character is the line feed that ends a source line
// (file handles only; a text handle's line feeds belong to its text).
bool AtSourceLineEnd(ScannerHandle* handle);

// gcc's warnings on a literal, naming where the handle reads: a literal that
// its line leaves open (the quote it opens with), and a byte 0 of the file
// inside a literal, which the literal keeps.
void ReportOpenLiteral(const ScannerHandle& handle, unsigned char quote);
void ReportOpenLiteral(const Divuvazov::ScannerPlace& place, unsigned char quote);
void ReportNulInLiteral(const ScannerHandle& handle);
// A comment that its file's end leaves open, named where it began.
void ReportOpenComment(const Divuvazov::ScannerPlace& start, bool lineComment);

namespace detail {

template <class Buffer>
inline void Put(Buffer& buffer, unsigned char c)
{
    buffer.push_back(static_cast<typename Buffer::value_type>(c));
}

// The escaping copy of the "#" operator: a backslash before every backslash,
// double quote and "?"; no-expand markers and expansion separators vanish.
inline void Put(Divuvazov::StringizedText& out, unsigned char c)
{
    if (c == 0xFB || c == 0xFC) {
        return;
    }
    if (c == '\\' || c == '"' || c == '?') {
        out.text.push_back('\\');
    }
    out.text.push_back(static_cast<char>(c));
}

// Copies a quoted literal up to and including its first unescaped closing
// quote. On a source file a literal that is still open at the end of its line
// ends there, before the line feed, as a compiler's preprocessor takes it
// (with its warning when the quote stands in the source), and a byte 0 of
// the file is one more character of it. A literal that a macro's expansion
// opens ends at the latest with that expansion (origin), and a text
// handle's literal with its text: such a quote came from a line that left
// it open.
// leftOpen, when given, tells whether the literal was left open.
template <class Buffer>
int OmitQuotedLiteral(ScannerHandle* handle, Buffer& buffer, unsigned char quote,
                      const Divuvazov::LiteralOrigin& origin, bool* leftOpen)
{
    bool escaped = false;
    bool nulSeen = false;
    if (leftOpen != nullptr) {
        *leftOpen = true;
    }
    for (;;) {
        if (origin.TextEnded(*handle)) {
            return 0;
        }
        if (handle->AtNulByte()) {
            if (!nulSeen) {
                ReportNulInLiteral(*handle);
                nulSeen = true;
            }
            Put(buffer, 0);
            handle->InputBufferQworkPopFront();
            escaped = false;
            continue;
        }
        if (LiteralInputEnds(handle)) {
            return 0;
        }
        unsigned char c = handle->InputBufferQworkFront();
        if (!escaped && AtSourceLineEnd(handle)) {
            if (origin.inSource) {
                ReportOpenLiteral(*handle, quote);
            }
            return 0;
        }
        Put(buffer, c);
        handle->InputBufferQworkPopFront();
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == quote) {
            if (leftOpen != nullptr) {
                *leftOpen = false;
            }
            return 0;
        }
    }
}

}  // namespace detail

// String literal after its opening double quote; origin: where the quote
// stood (by default in the source, or a text handle's text); leftOpen as
// for detail::OmitQuotedLiteral.
template <class Buffer>
int OmitStrLiteral(ScannerHandle* handle, Buffer& buffer, const Divuvazov::LiteralOrigin& origin = {},
                   bool* leftOpen = nullptr)
{
    return detail::OmitQuotedLiteral(handle, buffer, '"', origin, leftOpen);
}

// Character literal after its opening single quote.
template <class Buffer>
int OmitCharLiteral(ScannerHandle* handle, Buffer& buffer, const Divuvazov::LiteralOrigin& origin = {},
                    bool* leftOpen = nullptr)
{
    return detail::OmitQuotedLiteral(handle, buffer, '\'', origin, leftOpen);
}

// Raw-string literal after its opening R and double quote.
template <class Buffer>
int OmitRawStrLiteral(ScannerHandle* handle, Buffer& buffer)
{
    RawStrState state;
    while (!LiteralInputEnds(handle)) {
        unsigned char c = handle->InputBufferQworkFront();
        detail::Put(buffer, c);
        handle->InputBufferQworkPopFront();
        int rc = RAW_CONTINUE;
        switch (state.status) {
            case Raw::DELIMITER:
                rc = OmitDealRawStrRawStartStatus(state, c);
                break;
            case Raw::STRING:
                rc = OmitDealRawStrRawStringStatus(state, c);
                break;
            case Raw::END:
                rc = OmitDealRawStrRawEndStatus(state, c);
                break;
        }
        if (rc == RAW_FAILED) {
            return -1;
        }
        if (rc == RAW_CLOSED) {
            return 0;
        }
    }
    DIVUVAZOV_ERROR("raw string literal is not closed");
    return -1;
}

}  // namespace Omit

#endif /* DIVUVAZOV_OMIT_H */

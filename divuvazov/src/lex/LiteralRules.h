/*
 * The lexing rules of string and character literals, over a byte cursor
 * (lex/ByteCursor.h): a literal runs from its opening quote to the first
 * closing quote that no backslash escapes. A literal that its line leaves
 * open ends with the line, before its line feed, as gcc's preprocessor reads
 * such a lone quote ("it's" in text): what that means (gcc's warning, or
 * nothing) is the caller's.
 *
 * OpenQuoteInLine tells the quote of the first literal that a directive's
 * text leaves open, with comments and digit separators (10'000) read as
 * they are everywhere else.
 */
#ifndef DIVUVAZOV_LITERALRULES_H
#define DIVUVAZOV_LITERALRULES_H

#include <string_view>

#include "lex/ByteCursor.h"
#include "lex/CommentRules.h"
#include "lex/PpNumberRules.h"

namespace LexRules {

// After the opening quote: steps over the body up to and including the
// closing quote. False when the line (its line feed stays current) or the
// input ends first.
template <class Cursor>
bool SkipQuotedBody(Cursor& in, unsigned char quote)
{
    for (;;) {
        in.SkipWhile([quote](unsigned char c) { return c != '\n' && c != '\\' && c != quote; });
        if (in.AtEnd() || in.Front() == '\n') {
            return false;
        }
        const unsigned char c = in.Front();
        in.Advance();
        if (c == quote) {
            return true;
        }
        // A backslash takes the byte after it into the body.
        if (!in.AtEnd() && in.Front() != '\n') {
            in.Advance();
        }
    }
}

// The quote (a double or a single one) that opens the first literal the
// line leaves open, or 0 when every literal of it is closed.
inline unsigned char OpenQuoteInLine(std::string_view line)
{
    TextCursor in(line);
    while (!in.AtEnd()) {
        in.SkipWhile([](unsigned char c) { return c != '"' && c != '\'' && c != '/'; });
        if (in.AtEnd()) {
            return 0;
        }
        const unsigned char c = in.Front();
        const bool separator = c == '\'' && EndsInPpNumber(in.Read());
        in.Advance();
        if (c == '/') {
            if (!in.AtEnd() && in.Front() == '/') {
                return 0;
            }
            if (!in.AtEnd() && in.Front() == '*') {
                in.Advance();
                SkipBlockCommentBody(in);
            }
        } else if (!separator && !SkipQuotedBody(in, c)) {
            return c;
        }
    }
    return 0;
}

}  // namespace LexRules

#endif /* DIVUVAZOV_LITERALRULES_H */

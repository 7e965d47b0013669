/*
 * The lexing rules of comments, over a byte cursor (lex/ByteCursor.h). A
 * block comment runs from its opening slash and star to the first star and
 * slash after them, over as many lines as it takes; a line comment runs from "//" to the line feed that
 * ends its line. Line splices are joined before any reader sees the text, so
 * a line comment whose line ends in a backslash goes on on the next line.
 *
 * The rules only step over the comment; what an unclosed comment means (an
 * error, or nothing in a group that is not taken) is the caller's.
 */
#ifndef DIVUVAZOV_COMMENTRULES_H
#define DIVUVAZOV_COMMENTRULES_H

namespace LexRules {

// After the opening slash and star: steps over the comment up to and
// including its closing star and slash.
// False when the input ends first.
template <class Cursor>
bool SkipBlockCommentBody(Cursor& in)
{
    for (;;) {
        in.SkipUntil('*');
        if (in.AtEnd()) {
            return false;
        }
        in.SkipWhile([](unsigned char c) { return c == '*'; });
        if (in.AtEnd()) {
            return false;
        }
        if (in.Front() == '/') {
            in.Advance();
            return true;
        }
    }
}

// After "//": steps over the comment up to the line feed that ends it, which
// stays current. False when the input ends first.
template <class Cursor>
bool SkipLineCommentBody(Cursor& in)
{
    in.SkipUntil('\n');
    return !in.AtEnd();
}

}  // namespace LexRules

#endif /* DIVUVAZOV_COMMENTRULES_H */

/*
 * Reading through the text of a conditional group that is not taken.
 *
 * In such a group only directives matter, so these readers take the text
 * byte by byte instead of as tokens, and nothing in it can fail: a string or
 * character literal still open at its line's end ends there (with gcc's
 * warning), and a byte that no token rule takes is stepped over. What must
 * still be honoured is what decides where a line ends and whether a "#"
 * starts a directive: comments (a block comment may run over several lines
 * and hide the directives in it), literals (a comment opener inside quotes
 * opens nothing) and raw strings, whose lines belong to the literal.
 *
 * The readers work on the scanner handle's one-character look-ahead: the
 * current character is the next one to look at, and consuming it makes the
 * next one current.
 */
#ifndef DIVUVAZOV_SCANNINGSCHEDULERSKIPTEXT_H
#define DIVUVAZOV_SCANNINGSCHEDULERSKIPTEXT_H

#include <string>

class ScannerHandle;

namespace CondSkipText {

// True when the input has no more characters.
bool AtInputEnd(const ScannerHandle& handle);

// Steps over blanks and comments up to the next other character or the line
// feed of the line, which stay current. Returns false when a "/" that opens
// no comment was consumed on the way (the line holds text there).
bool SkipBlanks(ScannerHandle& handle);

// Consumes the rest of the line, its line feed included, so that the first
// character of the next line is current. A block comment or raw string that
// starts on the line takes the lines it runs over with it.
void SkipRestOfLine(ScannerHandle& handle);

// After the "#" of a directive: steps over blanks and comments and reads the
// directive name, if an identifier follows. The character after the name
// (or the first one that is not blank) is current afterwards.
std::string ReadDirectiveName(ScannerHandle& handle);

// The rest of the line from the current character on, without consuming
// it: its comments become blanks (a block comment that runs on to a later
// line ends the text), up to the line feed.
std::string PeekLineText(const ScannerHandle& handle);

// After the "#if" of a skipped group: whether its condition is the number 0.
bool ConditionIsZero(const ScannerHandle& handle);

// Consumes the rest of a directive line after its last token, stepping over
// a block comment that started there whole, and stops at the line feed
// (which stays current). Literals end at their closing quote or at the line
// feed.
void DropRestOfDirectiveLine(ScannerHandle& handle);

}  // namespace CondSkipText

#endif /* DIVUVAZOV_SCANNINGSCHEDULERSKIPTEXT_H */

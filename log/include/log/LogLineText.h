/*
 * Text that goes into a log line (a file name, a macro, a message) written
 * so that it stays on that line: a line feed becomes the two characters
 * "\n", a carriage return "\r", and every other control character but the
 * tab, and DEL, "\x" and two hexadecimal digits. A name with a line feed in
 * it can then not forge a line of its own in the log.
 *
 * Header only: the programs that load the log library by path (and link
 * none of it) escape their records with the same rule.
 */
#ifndef LOG_LOGLINETEXT_H
#define LOG_LOGLINETEXT_H

#include <string>
#include <string_view>

namespace Logging {

constexpr bool IsEscapedInLine(unsigned char c)
{
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

inline bool NeedsLineEscape(std::string_view text)
{
    for (char c : text) {
        if (IsEscapedInLine(static_cast<unsigned char>(c))) {
            return true;
        }
    }
    return false;
}

inline std::string EscapeLineText(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!IsEscapedInLine(byte)) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

}  // namespace Logging

#endif /* LOG_LOGLINETEXT_H */

/*
 * Loads expected texts for golden tests and makes differing bytes readable in failure messages.
 */
#include "GoldenText.h"

#include <cstdio>

#include "TempTree.h"

std::string ReadGoldenText(const std::string& path, const std::string& dir)
{
    std::string text = ReadWholeFile(path);
    for (std::string::size_type at; (at = text.find("@DIR@")) != std::string::npos;) {
        text.replace(at, 5, dir);
    }
    return text;
}

std::string VisibleBytes(const std::string& s)
{
    std::string v;
    // As unsigned char, byte 0xE9 is 233 and prints as \xE9; a signed char would be negative and
    // print sign-extended.
    for (unsigned char c : s) {
        if (c == '\n') {
            v += "\\n\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02X", c);
            v += buf;
        } else {
            v += static_cast<char>(c);
        }
    }
    return v;
}

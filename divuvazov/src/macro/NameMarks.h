/*
 * Marking names in a text that the expansion hands on: the text is copied,
 * string and character literals whole, and the no-expand marker is put in
 * front of each name (one that starts with a name character) that the
 * caller's test accepts, so that the name stays unexpanded for good.
 */
#ifndef DIVUVAZOV_MACRO_NAME_MARKS_H
#define DIVUVAZOV_MACRO_NAME_MARKS_H

#include <string>
#include <string_view>

#include "base/DivuvazovMarkers.h"
#include "lex/CharRules.h"

namespace Divuvazov {

// mark(name, copied) says whether the name gets the marker; copied is the
// text copied so far, which ends with the marker when the name had one.
template <class Mark>
std::string MarkNames(const std::string& text, Mark mark)
{
    std::string copied;
    copied.reserve(text.size() + 8);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < text.size() && static_cast<unsigned char>(text[j]) != c) {
                j += text[j] == '\\' ? 2 : 1;
            }
            j = j < text.size() ? j + 1 : text.size();
            copied.append(text, i, j - i);
            i = j;
            continue;
        }
        const std::size_t j = LexRules::NameEnd(text, i);
        if (j == i) {
            copied.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        const std::string_view name(text.data() + i, j - i);
        if (LexRules::NameStartLength(text, i) != 0 && mark(name, static_cast<const std::string&>(copied))) {
            copied.push_back(static_cast<char>(NO_EXPAND_MARKER));
        }
        copied.append(name);
        i = j;
    }
    return copied;
}

}  // namespace Divuvazov

#endif

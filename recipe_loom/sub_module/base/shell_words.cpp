/*
 * The shell-style word splitter: one pass over the text with the quoting
 * state.
 */
#include "base/shell_words.h"

namespace recipe_loom {

namespace {

// The blanks that end a word and the characters that quote.
bool is_special(char c)
{
    // A plain run in split_shell_words ends at these characters. A new quoting character there has
    // to be added here too, or the run would swallow it.
    return c == ' ' || c == '\t' || c == '\n' || c == '\\' || c == '\'' || c == '"';
}

}  // namespace

// Pieces are appended to `word` until a blank outside quotes ends it, so a"b c"'d' comes out as
// the one word ab cd.
std::optional<std::vector<std::string>> split_shell_words(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word) {
                words.push_back(std::move(word));
                // A moved-from string holds an unspecified text, so it is cleared before the next
                // word starts.
                word.clear();
                in_word = false;
            }
            ++i;
            continue;
        }
        // Set before any quote is read, so that a bare pair of quotes gives an empty word instead
        // of none.
        in_word = true;
        if (c == '\\') {
            if (i + 1 >= n) {
                return std::nullopt;
            }
            // A backslash before a line end joins the lines.
            if (text[i + 1] != '\n') {
                word.push_back(text[i + 1]);
            }
            i += 2;
            continue;
        }
        if (c == '\'') {
            std::size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            // Both quotes are left out: for 'ab' at i = 0 the closing quote is at 3, and the
            // length is 3 - 0 - 1 = 2.
            word.append(text.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char d = text[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // Before any other character the backslash falls through and is kept, so "a\qb" in
                // double quotes gives a\qb.
                if (d == '\\' && i + 1 < n) {
                    char e = text[i + 1];
                    if (e == '\\' || e == '"' || e == '$' || e == '`') {
                        word.push_back(e);
                        i += 2;
                        continue;
                    }
                    if (e == '\n') {
                        i += 2;
                        continue;
                    }
                }
                word.push_back(d);
                ++i;
            }
            if (!closed) {
                return std::nullopt;
            }
            continue;
        }
        // The character and the plain ones after it, in one piece.
        std::size_t end = i + 1;
        // The character at i is known to be plain, so the search starts after it and i moves on in
        // every round.
        while (end < n && !is_special(text[end])) {
            ++end;
        }
        word.append(text.substr(i, end - i));
        i = end;
    }
    // A text that doesn't end in a blank still has its last word pending here.
    if (in_word) {
        words.push_back(std::move(word));
    }
    return words;
}

std::string escape_make_flag_value(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case ' ':
        case '\t':
        case '\\':
        case '\'':
        case '"':
            out.push_back('\\');
            out.push_back(c);
            break;
        case '$':
            out.append("$$");
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace recipe_loom

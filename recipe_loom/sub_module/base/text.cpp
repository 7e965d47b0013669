/*
 * Text helpers: trimming, splitting and joining words.
 */
#include "base/text.h"

namespace recipe_loom {

// Trims, splits and joins words by moving indexes over the text. The trimmed texts and the split
// pieces are views into the argument, so the caller's text must outlive them; join_words alone
// builds a new string. trim runs trim_left and then trim_right, and a text of white space alone
// comes out empty.
std::string_view trim_left(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && is_white(text[i])) {
        ++i;
    }
    return text.substr(i);
}

std::string_view trim_right(std::string_view text)
{
    std::size_t n = text.size();
    while (n > 0 && is_white(text[n - 1])) {
        --n;
    }
    return text.substr(0, n);
}

std::string_view trim(std::string_view text) { return trim_right(trim_left(text)); }

std::string join_words(const std::vector<std::string>& words, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += words[i];
    }
    return out;
}

std::vector<std::string_view> split_at_blanks(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t blank = text.find(' ', start);
        // The piece after the last blank ends the loop, so there is one piece more than there are
        // blanks: an empty text gives one empty piece.
        if (blank == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
}

std::vector<std::string_view> split_white(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_white(text[i])) {
            ++i;
        }
        std::size_t start = i;
        while (i < text.size() && !is_white(text[i])) {
            ++i;
        }
        // After trailing white space the word scan finds nothing, and start equals i.
        if (i > start) {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

// pos must not exceed the text's size. For a\\b with pos 3 the count is 2, and a floor of 2 stops
// it at 1.
std::size_t backslashes_before(std::string_view text, std::size_t pos, std::size_t floor)
{
    std::size_t n = 0;
    while (pos > floor && text[pos - 1] == '\\') {
        --pos;
        ++n;
    }
    return n;
}

}  // namespace recipe_loom

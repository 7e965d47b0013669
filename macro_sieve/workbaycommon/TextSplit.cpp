/*
 * Cuts a text into owned strings in one pass from left to right, either at a separator character
 * or at white space.
 */
#include "TextSplit.h"

#include <cctype>

namespace workbaycommon {

std::vector<std::string> split_text(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t stop = text.find(separator, start);
        pieces.emplace_back(text.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start));
        if (stop == std::string_view::npos) {
            return pieces;
        }
        // For "a," the comma at 1 moves start to 2, the text's size, where find and substr are
        // still valid, so the last piece comes out empty.
        start = stop + 1;
    }
}

std::vector<std::string> split_at_runs(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t stop = text.find(separator, start);
        pieces.emplace_back(text.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start));
        if (stop == std::string_view::npos) {
            return pieces;
        }
        // Skips the whole run: in "A;;B" stop is 1 and start becomes 3. When only separators are
        // left, the run yields its one empty piece below.
        start = text.find_first_not_of(separator, stop);
        if (start == std::string_view::npos) {
            pieces.emplace_back();
            return pieces;
        }
    }
}

std::vector<std::string> split_words(std::string_view text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        size_t start = at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        // After trailing white space start equals at, and no empty word is stored.
        if (at > start) {
            words.emplace_back(text.substr(start, at - start));
        }
    }
    return words;
}

}  // namespace workbaycommon

/*
 * Splitting texts into words with the scanner of word_parser.h:
 *   parse_all_words            every non-blank word ('a\ b' is one word "a b")
 *   parse_words                the words up to the first delimiter that is not white space
 *   parse_command_in_one_line  the pieces of a recipe line between "&&" and ";"
 */
#ifndef RECIPE_LOOM_READ_WORDS_H
#define RECIPE_LOOM_READ_WORDS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "read/word_parser.h"

namespace recipe_loom {

// All non-blank words of the text; the delimiters default to one blank.
std::vector<std::string> parse_all_words(std::string_view text);
std::vector<std::string> parse_all_words(std::string_view text, const Delimiters& delimiters);

struct WordsResult {
    std::vector<std::string> words;
    // The delimiter that ended the words, none at the end or at a comment.
    std::optional<Token> breaker;
    // Where scanning stopped: behind the breaker, or the end of the text.
    std::size_t next_pos = 0;
};

// The words from start up to the first delimiter that is not white space
// (a blank is always a delimiter).
WordsResult parse_words(std::string_view text, std::size_t start, Delimiters delimiters,
                        TokenSet set = TokenSet::full, bool ignore_non_var_brace = false);

// The non-blank pieces of a recipe line between unescaped "&&" and ";";
// quotes are not considered.
std::vector<std::string> parse_command_in_one_line(std::string_view text);

}  // namespace recipe_loom

#endif

/*
 * Word lists over the scanner.
 */
#include "read/words.h"

#include "base/text.h"

namespace recipe_loom {

namespace {

// Every word the parser yields that is not blank, to the end of its range.
std::vector<std::string> non_blank_words(WordParser& parser)
{
    std::vector<std::string> words;
    // Each call moves start_pos behind the breaker it found, so the loop advances until the range
    // is used up; an empty range yields no words.
    while (parser.start_pos < parser.end_pos) {
        ScanResult result = parser.parse_next_word();
        // The trim serves the test alone: a kept word retains its outer blanks, so "a && b" split
        // at "&&" gives "a " and " b".
        if (!trim(result.word).empty()) {
            words.push_back(std::move(result.word));
        }
        if (!result.breaker) {
            break;
        }
    }
    return words;
}

}  // namespace

std::vector<std::string> parse_all_words(std::string_view text)
{
    return parse_all_words(text, Delimiters{" "});
}

std::vector<std::string> parse_all_words(std::string_view text, const Delimiters& delimiters)
{
    ParseConfig config;
    config.delimiters = delimiters;
    WordParser parser(text, 0, text.size(), config);
    return non_blank_words(parser);
}

WordsResult parse_words(std::string_view text, std::size_t start, Delimiters delimiters, TokenSet set,
                        bool ignore_non_var_brace)
{
    // The delimiters came in by value, so adding the blank leaves the caller's set unchanged.
    delimiters.add(" ");
    ParseConfig config;
    config.delimiters = delimiters;
    config.regular_compile = set;
    config.ignore_non_var_brace = ignore_non_var_brace;
    WordParser parser(text, start, text.size(), config);
    WordsResult out;
    while (parser.start_pos < parser.end_pos) {
        ScanResult result = parser.parse_next_word();
        // Adjacent delimiters can yield empty words, which are dropped here.
        if (!result.word.empty()) {
            out.words.push_back(std::move(result.word));
        }
        if (!result.breaker) {
            break;
        }
        // White space merely separates words; another delimiter ends the list. With ":" as
        // delimiter, "a b: c" gives the words a and b, the breaker ":" and next_pos 4.
        if (!result.breaker->is_white()) {
            out.breaker = result.breaker;
            break;
        }
    }
    out.next_pos = parser.start_pos;
    return out;
}

std::vector<std::string> parse_command_in_one_line(std::string_view text)
{
    ParseConfig config;
    config.delimiters = Delimiters{"&&", ";"};
    // A "#" stays part of the piece, because in a recipe line it is text for the shell.
    config.stop_on_comment = false;
    config.regular_compile = TokenSet::command;
    WordParser parser(text, 0, text.size(), config);
    return non_blank_words(parser);
}

}  // namespace recipe_loom

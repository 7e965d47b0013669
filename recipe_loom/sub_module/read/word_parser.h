/*
 * WordParser: the one scanner of makefile text. It walks the tokens of a
 * range of a line (token.h) and collects a word up to the first delimiter
 * that stands at bracket depth 0 and is not escaped, while "$(", "${" (and
 * "(" and "{" unless told otherwise) nest. Every part of the interpreter
 * that splits text uses it: the reader (assignments, rules, prerequisites,
 * conditionals), the expander (the closer of a reference, a function's
 * name and arguments), the built-in functions and the recipe splitter.
 *
 * Escapes: before a delimiter, n backslashes become n/2 in the word; when n
 * is odd the delimiter is escaped and joins the word. A white-space run
 * other than one single blank ends the word whenever " " is a delimiter.
 * With stop_on_comment, "#" is a delimiter too, and a word ended by it is
 * reported without a breaker (the comment ends the text).
 */
#ifndef RECIPE_LOOM_READ_WORD_PARSER_H
#define RECIPE_LOOM_READ_WORD_PARSER_H

#include <optional>
#include <string>
#include <string_view>

#include "read/token.h"

namespace recipe_loom {

enum class BraceType { paren, brace };  // "$(" or "${"

struct ParseConfig {
    Delimiters delimiters;
    bool stop_on_comment = true;
    TokenSet regular_compile = TokenSet::full;
    bool ignore_non_var_brace = false;
    // When set, only this family nests: its "$x" opener and its plain bracket.
    std::optional<BraceType> brace_type;
};

struct ScanResult {
    std::string word;
    std::optional<Token> breaker;
};

class WordParser {
public:
    WordParser(std::string_view line_content, std::size_t start_pos, std::size_t end_pos, ParseConfig config);

    // The next word and the token that ended it; start_pos moves behind the
    // breaker (to end_pos when there is none).
    ScanResult parse_next_word();

    // As parse_next_word, without building the word: the breaker alone.
    std::optional<Token> find_breaker();

    std::string_view line_content;
    std::size_t start_pos;
    std::size_t end_pos;
    ParseConfig parse_config;

private:
    std::optional<Token> walk(std::string* word);
};

// One scan of text[start, end) for a word.
ScanResult parse_next_word(std::string_view text, std::size_t start, std::size_t end, const Delimiters& delimiters,
                           TokenSet set = TokenSet::full);

// What find_breaker() of a WordParser over text[start, end) finds when its
// only delimiter is `delimiter` (")", "}" or ","), with the full or the
// function token set, the given brace type and comment rule: the position
// of that delimiter, or npos when the text ends first or (stop_on_comment)
// a "#" at depth 0 ends it. The same walk byte by byte, for the expander,
// which asks it for every reference and every function call it expands.
std::size_t find_top_level(std::string_view text, std::size_t start, std::size_t end, char delimiter,
                           std::optional<BraceType> brace_type, bool stop_on_comment);

}  // namespace recipe_loom

#endif

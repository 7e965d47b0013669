/*
 * The tokens that the word scanner walks, and the four token sets that
 * decide which tokens exist. At each position the first alternative of the
 * set that matches is taken:
 *   full           ":=" white-space-run "|" "$(" "${" "(" ")" "{" "}" "=" "::=" "+=" "?=" "!="
 *                  "::" ":" "$$" "," ";" "#" "%" "$"+any-character
 *   function       the full set without its leading ":="
 *   variable_line  white-space-run "=" ":=" "::=" "+=" "?=" "!=" "$(" "${" "(" ")" "{" "}" ":" "#"
 *   command        "&&" ";"
 * Text between tokens is ordinary text.
 */
#ifndef RECIPE_LOOM_READ_TOKEN_H
#define RECIPE_LOOM_READ_TOKEN_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace recipe_loom {

enum class TokenKind : std::uint8_t {
    none,
    white,
    colon_equal,        // :=
    colon_colon_equal,  // ::=
    plus_equal,         // +=
    question_equal,     // ?=
    bang_equal,         // !=
    equal,              // =
    colon_colon,        // ::
    colon,              // :
    pipe,               // |
    dollar_paren,       // $(
    dollar_brace,       // ${
    left_paren,         // (
    right_paren,        // )
    left_brace,         // {
    right_brace,        // }
    dollar_dollar,      // $$
    dollar_char,        // $ and one character
    comma,              // ,
    semicolon,          // ;
    hash,               // #
    percent,            // %
    and_and,            // &&
    count_
};

enum class TokenSet : std::uint8_t { full, function, variable_line, command };

struct Token {
    TokenKind kind = TokenKind::none;
    std::size_t pos = 0;
    std::size_t len = 0;

    std::size_t end() const { return pos + len; }
    std::string_view text(std::string_view line) const { return line.substr(pos, len); }
    bool is_white() const { return kind == TokenKind::white; }
};

// The token that starts at pos (kind none when none does), looking no
// further than end.
Token match_token(std::string_view text, std::size_t pos, std::size_t end, TokenSet set);

// The first token at or after pos and before end (kind none when none).
Token next_token(std::string_view text, std::size_t pos, std::size_t end, TokenSet set);

// The token kind of a delimiter text (":=", ")", ";" ...); none for a text
// that is no token and for " ", which Delimiters keeps apart.
TokenKind token_kind_of(std::string_view text);

// A set of delimiters: token kinds, plus the single blank " ", which
// matches a white-space token that is exactly one blank and makes any other
// white-space run end a word too.
class Delimiters {
public:
    Delimiters() = default;
    Delimiters(std::initializer_list<std::string_view> texts);

    void add(std::string_view text);
    void add(TokenKind kind) { bits_ |= std::uint32_t(1) << static_cast<unsigned>(kind); }
    bool has(TokenKind kind) const { return (bits_ >> static_cast<unsigned>(kind)) & 1U; }
    bool has_blank() const { return blank_; }

private:
    std::uint32_t bits_ = 0;
    bool blank_ = false;
};

}  // namespace recipe_loom

#endif

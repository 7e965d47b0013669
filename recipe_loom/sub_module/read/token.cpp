/*
 * Token matching: a switch on the first character, trying the alternatives
 * of the set in the set's order, and a byte table that lets the scan skip
 * ordinary text without looking at it twice.
 */
#include "read/token.h"

#include <array>

#include "base/text.h"

namespace recipe_loom {

namespace {

// Marks the characters at which a token of the set may start. next_token() tries match_token()
// only there, so a starter missing here makes its tokens invisible to the scan, while one too many
// costs only time.
constexpr std::array<bool, 256> starters(TokenSet set)
{
    std::array<bool, 256> table{};
    auto mark = [&](std::string_view chars) {
        for (char c : chars) {
            // char may be signed, and without the cast a byte above 127 could become a negative
            // index.
            table[static_cast<unsigned char>(c)] = true;
        }
    };
    switch (set) {
    case TokenSet::full:
    // Both sets share one table because they differ only in how match_colon() treats ":=", and ":"
    // starts a token in either.
    case TokenSet::function:
        mark(" \t\n\r\f\v|$(){}=:+?!,;#%");
        break;
    case TokenSet::variable_line:
        // The characters "|", ",", ";" and "%" are absent, matching the early return for this set
        // in match_token().
        mark(" \t\n\r\f\v=:+?!$(){}#");
        break;
    case TokenSet::command:
        mark("&;");
        break;
    }
    return table;
}

// Indexed by the value of the TokenSet, so the order must be that of the enumerators.
constexpr std::array<std::array<bool, 256>, 4> kStarters = {
    starters(TokenSet::full), starters(TokenSet::function), starters(TokenSet::variable_line),
    starters(TokenSet::command)};

Token make(TokenKind kind, std::size_t pos, std::size_t len) { return Token{kind, pos, len}; }

Token match_colon(std::string_view t, std::size_t pos, std::size_t end, TokenSet set)
{
    // Lookahead stops at end, not at the size of the text, so a token never reaches past the range
    // the caller gave.
    bool eq1 = pos + 1 < end && t[pos + 1] == '=';
    bool colon2 = pos + 1 < end && t[pos + 1] == ':';
    bool eq2 = colon2 && pos + 2 < end && t[pos + 2] == '=';
    if (set == TokenSet::full && eq1) {
        return make(TokenKind::colon_equal, pos, 2);
    }
    // "::" is no token in this set: "a::b" gives two single colons, while "::=" is still taken
    // whole.
    if (set == TokenSet::variable_line) {
        if (eq1) {
            return make(TokenKind::colon_equal, pos, 2);
        }
        if (eq2) {
            return make(TokenKind::colon_colon_equal, pos, 3);
        }
        return make(TokenKind::colon, pos, 1);
    }
    // The longer operator is tested first, as "::=" also begins with "::". In the function set
    // ":=" falls through to a plain colon, and its "=" becomes the next token.
    if (eq2) {
        return make(TokenKind::colon_colon_equal, pos, 3);
    }
    if (colon2) {
        return make(TokenKind::colon_colon, pos, 2);
    }
    return make(TokenKind::colon, pos, 1);
}

}  // namespace

Token match_token(std::string_view t, std::size_t pos, std::size_t end, TokenSet set)
{
    if (pos >= end) {
        return {};
    }
    char c = t[pos];
    bool next_is_eq = pos + 1 < end && t[pos + 1] == '=';
    // Handled before white space, which is ordinary text in this set. A single "&" is no token
    // either.
    if (set == TokenSet::command) {
        if (c == ';') {
            return make(TokenKind::semicolon, pos, 1);
        }
        if (c == '&' && pos + 1 < end && t[pos + 1] == '&') {
            return make(TokenKind::and_and, pos, 2);
        }
        return {};
    }
    bool var_line = set == TokenSet::variable_line;
    if (is_white(c)) {
        // The whole run becomes one token, so a length of 1 tells a caller that the white space
        // was a single character.
        std::size_t e = pos + 1;
        while (e < end && is_white(t[e])) {
            ++e;
        }
        return make(TokenKind::white, pos, e - pos);
    }
    switch (c) {
    case ':':
        return match_colon(t, pos, end, set);
    case '=':
        return make(TokenKind::equal, pos, 1);
    case '+':
        // "+", "?" and "!" mean something only before "="; alone they are ordinary text.
        return next_is_eq ? make(TokenKind::plus_equal, pos, 2) : Token{};
    case '?':
        return next_is_eq ? make(TokenKind::question_equal, pos, 2) : Token{};
    case '!':
        return next_is_eq ? make(TokenKind::bang_equal, pos, 2) : Token{};
    case '(':
        return make(TokenKind::left_paren, pos, 1);
    case ')':
        return make(TokenKind::right_paren, pos, 1);
    case '{':
        return make(TokenKind::left_brace, pos, 1);
    case '}':
        return make(TokenKind::right_brace, pos, 1);
    case '#':
        return make(TokenKind::hash, pos, 1);
    case '$':
        if (pos + 1 >= end) {
            return {};
        }
        if (t[pos + 1] == '(') {
            return make(TokenKind::dollar_paren, pos, 2);
        }
        if (t[pos + 1] == '{') {
            return make(TokenKind::dollar_brace, pos, 2);
        }
        if (var_line) {
            return {};
        }
        // The pair is consumed together, so in "$$(" the second "$" does not open a reference; the
        // "(" follows as a token of its own.
        if (t[pos + 1] == '$') {
            return make(TokenKind::dollar_dollar, pos, 2);
        }
        // "$" and one character, but not a line end (as "." in a regular
        // expression would not take it).
        return t[pos + 1] == '\n' ? Token{} : make(TokenKind::dollar_char, pos, 2);
    default:
        break;
    }
    // The characters below are tokens only in the full and function sets.
    if (var_line) {
        return {};
    }
    switch (c) {
    case '|':
        return make(TokenKind::pipe, pos, 1);
    case ',':
        return make(TokenKind::comma, pos, 1);
    case ';':
        return make(TokenKind::semicolon, pos, 1);
    case '%':
        return make(TokenKind::percent, pos, 1);
    default:
        return {};
    }
}

Token next_token(std::string_view t, std::size_t pos, std::size_t end, TokenSet set)
{
    const auto& table = kStarters[static_cast<std::size_t>(set)];
    while (pos < end) {
        if (table[static_cast<unsigned char>(t[pos])]) {
            Token token = match_token(t, pos, end, set);
            // The table only says that a token may start here. A "+" without "=" is marked but
            // yields none, and the scan moves on by one character.
            if (token.kind != TokenKind::none) {
                return token;
            }
        }
        ++pos;
    }
    return {};
}

TokenKind token_kind_of(std::string_view text)
{
    struct Entry {
        std::string_view text;
        TokenKind kind;
    };
    static constexpr Entry kEntries[] = {
        {":=", TokenKind::colon_equal}, {"::=", TokenKind::colon_colon_equal},
        {"+=", TokenKind::plus_equal},  {"?=", TokenKind::question_equal},
        {"!=", TokenKind::bang_equal},  {"=", TokenKind::equal},
        {"::", TokenKind::colon_colon}, {":", TokenKind::colon},
        {"|", TokenKind::pipe},         {"$(", TokenKind::dollar_paren},
        {"${", TokenKind::dollar_brace}, {"(", TokenKind::left_paren},
        {")", TokenKind::right_paren},  {"{", TokenKind::left_brace},
        {"}", TokenKind::right_brace},  {"$$", TokenKind::dollar_dollar},
        {",", TokenKind::comma},        {";", TokenKind::semicolon},
        {"#", TokenKind::hash},         {"%", TokenKind::percent},
        {"&&", TokenKind::and_and},
    };
    // The whole text must be equal, so the order of the entries does not matter and ":" cannot
    // hide "::=".
    for (const Entry& entry : kEntries) {
        if (entry.text == text) {
            return entry.kind;
        }
    }
    return TokenKind::none;
}

Delimiters::Delimiters(std::initializer_list<std::string_view> texts)
{
    for (std::string_view text : texts) {
        add(text);
    }
}

void Delimiters::add(std::string_view text)
{
    // Kept as a flag because the kind white covers runs of any length, and a bit for it would not
    // tell one blank from a longer run.
    if (text == " ") {
        blank_ = true;
        return;
    }
    TokenKind kind = token_kind_of(text);
    // A text that is no token adds nothing and raises no error.
    if (kind != TokenKind::none) {
        add(kind);
    }
}

}  // namespace recipe_loom

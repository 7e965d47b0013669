/*
 * The word scanner's walk: delimiters and their escapes at depth 0, and
 * the nesting of bracket families.
 */
#include "read/word_parser.h"

#include <array>

#include "base/text.h"

namespace recipe_loom {

namespace {

// The bracket kind being tracked. One at a time is enough, because brackets of the other kind are
// ignored until the depth is back to 0.
enum class Family { none, paren, brace };

bool is_paren_opener(TokenKind k) { return k == TokenKind::dollar_paren || k == TokenKind::left_paren; }
bool is_brace_opener(TokenKind k) { return k == TokenKind::dollar_brace || k == TokenKind::left_brace; }

// The family a token opens at depth 0, or none.
Family opened_family(TokenKind kind, const ParseConfig& config)
{
    // With a fixed bracket type the other kind opens nothing, so delimiters inside it still count:
    // with paren, the comma in "${a,b}" splits. ignore_non_var_brace leaves only the forms with
    // "$".
    if (config.brace_type) {
        if (*config.brace_type == BraceType::paren) {
            return kind == TokenKind::dollar_paren || (kind == TokenKind::left_paren && !config.ignore_non_var_brace)
                       ? Family::paren
                       : Family::none;
        }
        return kind == TokenKind::dollar_brace || (kind == TokenKind::left_brace && !config.ignore_non_var_brace)
                   ? Family::brace
                   : Family::none;
    }
    if (kind == TokenKind::dollar_paren || (kind == TokenKind::left_paren && !config.ignore_non_var_brace)) {
        return Family::paren;
    }
    if (kind == TokenKind::dollar_brace || (kind == TokenKind::left_brace && !config.ignore_non_var_brace)) {
        return Family::brace;
    }
    return Family::none;
}

}  // namespace

WordParser::WordParser(std::string_view line_content, std::size_t start_pos, std::size_t end_pos,
                       ParseConfig config)
    : line_content(line_content), start_pos(start_pos), end_pos(std::min(end_pos, line_content.size())),
      parse_config(config)
{
    // Making "#" a delimiter sends it through the same escape handling in walk() as the others.
    // The member is changed, since the parameter has already been copied into it.
    if (parse_config.stop_on_comment) {
        parse_config.delimiters.add(TokenKind::hash);
    }
}

// Scans from start_pos to the next delimiter outside brackets and moves start_pos behind it, so
// repeated calls go through the line piece by piece. cur marks the text not yet copied to the
// word, pos the place to scan from. With a null word it only searches. No token means the end of
// the text or a comment.
std::optional<Token> WordParser::walk(std::string* word)
{
    std::string_view text = line_content;
    const Delimiters& delims = parse_config.delimiters;
    std::size_t cur = start_pos;
    std::size_t pos = start_pos;
    int depth = 0;
    Family family = Family::none;
    while (true) {
        Token token = next_token(text, pos, end_pos, parse_config.regular_compile);
        if (token.kind == TokenKind::none) {
            break;
        }
        // Moved before any branch, so each continue below makes progress.
        pos = token.end();
        if (depth == 0) {
            bool single_blank = token.is_white() && token.len == 1 && text[token.pos] == ' ';
            bool is_delimiter = delims.has(token.kind) || (single_blank && delims.has_blank());
            if (is_delimiter) {
                // The backslashes before a delimiter are halved, and an odd one escapes it. With
                // ":" as delimiter, "a\:b" goes on as "a:b", while "a\\:b" ends the word at "a"
                // plus one backslash.
                std::size_t n = backslashes_before(text, token.pos, cur);
                if (word != nullptr) {
                    word->append(text.substr(cur, token.pos - n - cur));
                    word->append(n / 2, '\\');
                }
                if (n % 2 == 1) {
                    if (word != nullptr) {
                        word->append(token.text(text));
                    }
                    // The escaped token has just been copied, so copying resumes behind it.
                    cur = token.end();
                    continue;
                }
                start_pos = token.end();
                if (token.kind == TokenKind::hash && parse_config.stop_on_comment) {
                    // Everything after the "#" is given up, and later calls find nothing left. The
                    // word before it has already been stored.
                    start_pos = end_pos;
                    return std::nullopt;
                }
                return token;
            }
            // Reached by white space that is not exactly one blank, such as two blanks or a tab.
            // It ends the word too, but backslashes before it are copied unchanged and escape
            // nothing.
            if (token.is_white() && delims.has_blank()) {
                if (word != nullptr) {
                    word->append(text.substr(cur, token.pos - cur));
                }
                start_pos = token.end();
                return token;
            }
            family = opened_family(token.kind, parse_config);
            if (family != Family::none) {
                depth = 1;
            }
            // Nothing is copied for tokens that are no delimiters. cur stays behind, so brackets
            // and references enter the word as written with the next append.
            continue;
        }
        // Only brackets of the open family change the depth: in "$(a})" the "}" is passed over.
        // Bare brackets nest here even when ignore_non_var_brace is set, so "$(a(b))" runs 1, 2,
        // 1, 0.
        if (family == Family::paren) {
            if (is_paren_opener(token.kind)) {
                ++depth;
            } else if (token.kind == TokenKind::right_paren) {
                --depth;
            }
        } else if (is_brace_opener(token.kind)) {
            ++depth;
        } else if (token.kind == TokenKind::right_brace) {
            --depth;
        }
    }
    // The text ran out, perhaps inside an unclosed bracket; either way the rest becomes part of
    // the word unchanged.
    if (word != nullptr && cur < end_pos) {
        word->append(text.substr(cur, end_pos - cur));
    }
    start_pos = end_pos;
    return std::nullopt;
}

ScanResult WordParser::parse_next_word()
{
    ScanResult result;
    if (start_pos >= end_pos) {
        return result;
    }
    result.breaker = walk(&result.word);
    return result;
}

// Moves start_pos just as parse_next_word() does but builds no word, for callers that need only
// the delimiter.
std::optional<Token> WordParser::find_breaker()
{
    if (start_pos >= end_pos) {
        return std::nullopt;
    }
    return walk(nullptr);
}

// A quicker search for one delimiter character that builds no tokens. The result is an index into
// the whole text, not counted from start: for "$(a,b),c" and "," it is 6.
std::size_t find_top_level(std::string_view text, std::size_t start, std::size_t end, char delimiter,
                           std::optional<BraceType> brace_type, bool stop_on_comment)
{
    end = std::min(end, text.size());
    // The walk's tokens that matter here: "$(" "${" "(" ")" "{" "}" and the
    // delimiter, and the "$" tokens ("$$", "$" and a character), which take
    // the character after the "$" with them (a "$" before a line end is
    // none, but the line end is none of these characters either). The other
    // tokens hold none of these characters. A run of backslashes before a
    // delimiter cannot reach back over an earlier one, so it is counted
    // back to the start.
    const bool parens = !brace_type || *brace_type == BraceType::paren;
    const bool braces = !brace_type || *brace_type == BraceType::brace;
    Family family = Family::none;
    int depth = 0;
    std::size_t pos = start;
    // The characters that are none of those pass in runs.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        plain.fill(true);
        for (unsigned char c : std::string_view("$(){}#,")) {
            plain[c] = false;
        }
        return plain;
    }();
    // The first opener chooses the family; while it is open, openers of the other kind have no
    // effect.
    auto open = [&](Family opened) {
        if (depth == 0) {
            family = opened;
            depth = 1;
        } else if (family == opened) {
            ++depth;
        }
    };
    while (pos < end) {
        const char c = text[pos];
        // The delimiter is tested separately because the table is fixed and the caller may pass a
        // character it holds as plain.
        if (kPlain[static_cast<unsigned char>(c)] && c != delimiter) {
            ++pos;
            continue;
        }
        if (c == '$') {
            if (pos + 1 >= end) {
                ++pos;
                continue;
            }
            const char next = text[pos + 1];
            if (next == '(' && parens) {
                open(Family::paren);
            } else if (next == '{' && braces) {
                open(Family::brace);
            }
            // Both characters are consumed, so one behind a "$" is never taken for the delimiter:
            // "$,a,b" gives 3, not 1.
            pos += 2;
            continue;
        }
        // Tested before the brackets, so that a bracket passed as the delimiter is found at depth
        // 0 and does not open a group.
        if (depth == 0 && (c == delimiter || (c == '#' && stop_on_comment))) {
            // An odd run of backslashes escapes the character: in "a\,b,c" the comma at 2 is
            // passed and 4 is returned.
            if (backslashes_before(text, pos, start) % 2 == 1) {
                ++pos;
                continue;
            }
            // An unescaped "#" that starts a comment ends the search as if the text stopped there.
            return c == delimiter ? pos : std::string_view::npos;
        }
        if (c == '(' && parens) {
            open(Family::paren);
        } else if (c == '{' && braces) {
            open(Family::brace);
        } else if (depth > 0 && ((c == ')' && family == Family::paren) || (c == '}' && family == Family::brace))) {
            // The depth test in this branch lets a stray closer pass without taking the depth
            // below 0.
            --depth;
        }
        ++pos;
    }
    // An unclosed bracket also leads here, because it hides all delimiters after it.
    return std::string_view::npos;
}

ScanResult parse_next_word(std::string_view text, std::size_t start, std::size_t end, const Delimiters& delimiters,
                           TokenSet set)
{
    ParseConfig config;
    config.delimiters = delimiters;
    config.regular_compile = set;
    // The parser lives for this one word, so its start_pos is lost; the breaker in the result
    // tells where the word ended.
    WordParser parser(text, start, end, config);
    return parser.parse_next_word();
}

}  // namespace recipe_loom

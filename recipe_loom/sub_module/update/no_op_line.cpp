/*
 * The no-op sub-line: a character set that leaves the shell nothing to
 * expand, redirect or substitute, quoted strings that it takes literally,
 * a last comment, a split at ";" and "&&", and a look at the command word
 * of each piece.
 */
#include "update/no_op_line.h"

#include <array>
#include <cctype>
#include <optional>
#include <string>

namespace recipe_loom {

namespace {

// Below the single-argument limit of execve, so that bash surely starts.
constexpr std::size_t kArgumentRoom = 128 * 1024 - 1024;

constexpr std::array<std::string_view, 4> kStartupNames = {"BASH_ENV", "ENV", "SHELLOPTS", "BASHOPTS"};

// Letters, digits, blanks and the punctuation that bash takes literally
// in a word; "&" and ";" are looked at as operators.
bool is_plain(char c)
{
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
        return true;
    }
    switch (c) {
    case ' ': case '\t': case '_': case '.': case '/': case ',': case '+': case '-': case '@': case '%':
    case '^': case ':': case '=': case '&': case ';':
        return true;
    default:
        return false;
    }
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// A piece between operators: ":" or "true" and words after it.
bool is_no_op_command(std::string_view piece)
{
    std::size_t start = 0;
    while (start < piece.size() && is_blank(piece[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < piece.size() && !is_blank(piece[end])) {
        ++end;
    }
    std::string_view word = piece.substr(start, end - start);
    return word == ":" || word == "true";
}

bool startup_is_plain(const Environment& environment, std::size_t& size)
{
    for (const auto& [name, value] : environment) {
        for (std::string_view startup : kStartupNames) {
            if (name == startup) {
                return false;
            }
        }
        if (name.starts_with("BASH_FUNC_")) {
            return false;
        }
        size += name.size() + value.size() + 2;
    }
    return true;
}

// The line as the command structure sees it: every quoted string (quotes
// included) turned into as many 'q's, and a comment cut off. None when the
// line holds anything else than plain characters, quoted strings that
// bash takes literally and a last comment.
std::optional<std::string> literal_shape(std::string_view line)
{
    std::string shape;
    shape.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        bool word_start = i == 0 || is_blank(line[i - 1]) || line[i - 1] == ';' || line[i - 1] == '&';
        if (c == '#' && word_start) {
            // A comment to the end of the line, which is the line's end.
            if (line.find('\n', i) != std::string_view::npos) {
                return std::nullopt;
            }
            break;
        }
        if (c == '"' || c == '\'') {
            // Between double quotes "$", "`", "\\" and "!" are special,
            // between single quotes nothing; a line end stays out of both.
            std::size_t close = line.find(c, i + 1);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            std::string_view inside = line.substr(i + 1, close - i - 1);
            if (inside.find('\n') != std::string_view::npos
                || (c == '"' && inside.find_first_of("$`\\!") != std::string_view::npos)) {
                return std::nullopt;
            }
            shape.append(close - i + 1, 'q');
            i = close;
            continue;
        }
        if (!is_plain(c) && c != '#') {
            return std::nullopt;
        }
        shape += c;
    }
    return shape;
}

}  // namespace

bool is_no_op_line(std::string_view whole_line, std::string_view shell_option, const Environment& environment)
{
    if (shell_option != "-c" || whole_line.empty()) {
        return false;
    }
    std::optional<std::string> shape = literal_shape(whole_line);
    if (!shape) {
        return false;
    }
    std::string_view line = *shape;
    // Pieces at ";" and "&&"; a lone "&" (a background job) is not taken,
    // nor an empty piece, except after a last ";".
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        while (end < line.size() && line[end] != ';' && line[end] != '&') {
            ++end;
        }
        std::string_view piece = line.substr(start, end - start);
        bool last = end >= line.size();
        bool trailing_after_semicolon = last && start > 0 && line[start - 1] == ';';
        bool blank_piece = piece.find_first_not_of(" \t") == std::string_view::npos;
        if (blank_piece && trailing_after_semicolon) {
            break;
        }
        if (!is_no_op_command(piece)) {
            return false;
        }
        if (last) {
            break;
        }
        if (line[end] == '&') {
            if (end + 1 >= line.size() || line[end + 1] != '&') {
                return false;
            }
            ++end;
        }
        start = end + 1;
    }
    std::size_t size = whole_line.size();
    return startup_is_plain(environment, size) && size < kArgumentRoom;
}

}  // namespace recipe_loom

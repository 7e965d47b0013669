/*
 * The no-op sub-line: a character set that leaves the shell nothing to
 * expand, quote, redirect or substitute, a split at ";" and "&&", and a
 * look at the command word of each piece.
 */
#include "update/no_op_line.h"

#include <array>
#include <cctype>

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

}  // namespace

bool is_no_op_line(std::string_view line, std::string_view shell_option, const Environment& environment)
{
    if (shell_option != "-c" || line.empty()) {
        return false;
    }
    for (char c : line) {
        if (!is_plain(c)) {
            return false;
        }
    }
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
    std::size_t size = line.size();
    return startup_is_plain(environment, size) && size < kArgumentRoom;
}

}  // namespace recipe_loom

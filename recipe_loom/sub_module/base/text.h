/*
 * Small text helpers shared by the modules: white-space classes, trimming,
 * prefix and suffix tests, joining words. Nothing here allocates except the
 * functions that return a std::string.
 */
#ifndef RECIPE_LOOM_BASE_TEXT_H
#define RECIPE_LOOM_BASE_TEXT_H

#include <string>
#include <string_view>
#include <vector>

namespace recipe_loom {

// White space as make and the shell see it: blank, TAB, line end, CR, FF, VT.
constexpr bool is_white(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text);
std::string_view trim_left(std::string_view text);
std::string_view trim_right(std::string_view text);

// Joins the words with the separator between them.
std::string join_words(const std::vector<std::string>& words, std::string_view separator = " ");

// The pieces of the text between single blanks, empty pieces included
// ("a  b" gives "a", "", "b").
std::vector<std::string_view> split_at_blanks(std::string_view text);

// The words of the text between runs of white space, none empty.
std::vector<std::string_view> split_white(std::string_view text);

// Number of backslashes directly before position pos, not looking before floor.
std::size_t backslashes_before(std::string_view text, std::size_t pos, std::size_t floor = 0);

}  // namespace recipe_loom

#endif

/*
 * Splitting a text into words the way a POSIX shell does, as far as words
 * go: runs of blanks, TABs and line ends separate words; single quotes keep
 * everything literally; inside double quotes a backslash escapes only
 * '\', '"', '$', '`' and a line end; outside quotes a backslash takes the
 * next character literally. Nothing is expanded. The MAKEFLAGS reader and
 * the JSON export's search for source files use it.
 *
 * escape_make_flag_value is the way back for the texts of MAKEFLAGS:
 * blanks, TABs, backslashes and quotes get a backslash, so that the
 * splitting gives the value whole, and "$" is doubled for the expansion
 * of MAKEFLAGS.
 */
#ifndef RECIPE_LOOM_BASE_SHELL_WORDS_H
#define RECIPE_LOOM_BASE_SHELL_WORDS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recipe_loom {

// The words, or none when a quote is left open or the text ends in an
// escaping backslash.
std::optional<std::vector<std::string>> split_shell_words(std::string_view text);

// The value escaped for the sub-make's splitting of MAKEFLAGS.
std::string escape_make_flag_value(std::string_view value);

}  // namespace recipe_loom

#endif

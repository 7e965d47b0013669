/*
 * Pattern: a text with at most one "%" that stands for a stem, as pattern
 * rules, vpath entries, static patterns and substitution references use it.
 * The "%" is the first one outside '$(...)' and '${...}' that is not
 * escaped; a "%" after an odd number of backslashes is a literal "%", and
 * the backslashes before the "%" are halved. Without such a "%" the
 * pattern matches only its own text (escapes resolved).
 */
#ifndef RECIPE_LOOM_READ_PATTERN_H
#define RECIPE_LOOM_READ_PATTERN_H

#include <optional>
#include <string>
#include <string_view>

namespace recipe_loom {

class Pattern {
public:
    explicit Pattern(std::string_view text);

    bool is_pattern() const { return _suffix.has_value(); }
    // The original text is exactly "%".
    bool is_match_all() const { return original == "%"; }
    bool is_match(std::string_view text) const;
    // The text between the prefix and the suffix; call only on a match.
    std::string_view get_stem(std::string_view text) const;

    const std::string& get_prefix() const { return _prefix; }
    const std::optional<std::string>& get_suffix() const { return _suffix; }

    bool operator==(const Pattern& other) const { return original == other.original; }

    std::string original;

private:
    std::string _prefix;
    std::optional<std::string> _suffix;
};

// Position of the first "%" of the text that is outside references and not
// escaped, or npos. `backslashes` receives the backslashes right before it.
std::size_t find_pattern_percent(std::string_view text, std::size_t* backslashes = nullptr);

// The text with the first unescaped "%" replaced by the stem (and its
// escapes resolved); the text unchanged when it has no such "%".
std::string replace_pattern_percent(std::string_view text, std::string_view stem);

}  // namespace recipe_loom

#endif

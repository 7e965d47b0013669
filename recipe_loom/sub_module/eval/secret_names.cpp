/*
 * Secret-looking names: a case-blind search for the marker words.
 */
#include "eval/secret_names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/constant.h"
#include "base/shell_words.h"
#include "eval/variable.h"

namespace recipe_loom {

namespace {

// Folds only the text, so upper_word must already be in capitals; a lower-case letter in it would
// never match.
bool contains_folded(std::string_view text, std::string_view upper_word)
{
    if (upper_word.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i + upper_word.size() <= text.size(); ++i) {
        std::size_t k = 0;
        // The cast matters for bytes above 127: char may be signed, and std::toupper is undefined
        // for a negative value other than EOF.
        while (k < upper_word.size()
               && std::toupper(static_cast<unsigned char>(text[i + k])) == upper_word[k]) {
            ++k;
        }
        if (k == upper_word.size()) {
            return true;
        }
    }
    return false;
}

}  // namespace

constexpr std::string_view kWithheld = "<withheld>";

bool looks_secret(std::string_view name)
{
    // Each word counts anywhere in the name, so "PASSW" covers both DB_PASSWORD and db_passwd, and
    // "KEY" also takes in a name like KEYBOARD.
    static constexpr std::array<std::string_view, 6> kWords = {"TOKEN", "SECRET", "PASSW",
                                                               "KEY", "CREDENTIAL", "AUTH"};
    for (std::string_view word : kWords) {
        if (contains_folded(name, word)) {
            return true;
        }
    }
    return false;
}

bool is_outside_origin(Origin origin)
{
    return origin == Origin::environment || origin == Origin::environment_override || origin == Origin::command_line;
}

std::string_view log_value(std::string_view name, Origin /*origin*/, std::string_view value)
{
    // A definition's text is logged without its value whatever its origin:
    // the variable it sets may hold a value from outside.
    return looks_secret(name) ? kWithheld : value;
}

// Needs both the name and an outside value: API_TOKEN set purely in a makefile is shown.
// has_outside_value keeps the answer true after a makefile assignment has changed the origin.
bool is_withheld(const Variable& variable)
{
    return (variable.has_outside_value || is_outside_origin(variable.from_origin)) && looks_secret(variable.name());
}

std::string_view log_value(const Variable& variable)
{
    return is_withheld(variable) ? kWithheld : std::string_view(variable.value());
}

// An empty value must stay out: find() would hit it at every position and mask() would insert
// markers without end.
void WithheldValues::add(std::string value)
{
    if (!value.empty() && std::find(values_.begin(), values_.end(), value) == values_.end()) {
        values_.push_back(std::move(value));
    }
}

void WithheldValues::note(const Variable& variable)
{
    if (is_withheld(variable)) {
        add(variable.value());
    } else if (carried_ != nullptr && variable.name() == kCommandLineVars) {
        note_carried();
    }
}

void WithheldValues::note_carried()
{
    if (carried_ == nullptr) {
        return;
    }
    // Adds the plain and the escaped form, since the carrying variable may hold the value escaped
    // for MAKEFLAGS. Where both are equal, add() drops the second.
    for (const std::shared_ptr<Variable>& variable : *carried_) {
        if (is_withheld(*variable)) {
            add(variable->value());
            add(escape_make_flag_value(variable->value()));
        }
    }
}

void WithheldValues::merge(const WithheldValues& other)
{
    for (const std::string& value : other.values_) {
        add(value);
    }
}

std::string WithheldValues::mask(std::string_view text) const
{
    std::string out(text);
    mask(out, 0);
    return out;
}

void WithheldValues::mask(std::string& text, std::size_t from) const
{
    if (values_.empty()) {
        return;
    }
    // The longest first, so that a value inside another is not masked in
    // part.
    std::vector<const std::string*> ordered;
    for (const std::string& value : values_) {
        ordered.push_back(&value);
    }
    // With "abc" and "abcdef" noted, taking "abc" first would turn "abcdef" into "<withheld>def"
    // and show the rest of the longer value.
    std::sort(ordered.begin(), ordered.end(), [](const std::string* a, const std::string* b) {
        return a->size() > b->size();
    });
    for (const std::string* value : ordered) {
        // The search goes on behind the marker just written. A value such as "with" is part of the
        // marker itself and would otherwise be replaced forever. Text before from is left as it
        // is.
        for (std::size_t at = text.find(*value, from); at != std::string::npos;
             at = text.find(*value, at + kWithheld.size())) {
            text.replace(at, value->size(), kWithheld);
        }
    }
}

}  // namespace recipe_loom

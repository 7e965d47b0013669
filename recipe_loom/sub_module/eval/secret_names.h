/*
 * Variables that come from the environment or the command line and whose
 * names look like they hold a secret (TOKEN, SECRET, PASSW, KEY, CREDENTIAL
 * or AUTH in any letter case) are logged by name only: log_value gives the
 * text to log in place of their value. They stay so when the makefile
 * assigns, appends to or exports them. Where such a value is expanded into
 * a recipe line or a $(shell) command, WithheldValues masks it in what is
 * shown of the result.
 */
#ifndef RECIPE_LOOM_EVAL_SECRET_NAMES_H
#define RECIPE_LOOM_EVAL_SECRET_NAMES_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/make_logger.h"
#include "eval/origin.h"

namespace recipe_loom {

class Variable;

bool looks_secret(std::string_view name);

bool is_outside_origin(Origin origin);

// True for a secret-looking variable that a value from outside reached
// (its origin is one from outside, or was before the makefile set it): its
// value is neither logged nor exported to the JSON files.
bool is_withheld(const Variable& variable);

// The variable's value, or "<withheld>".
std::string_view log_value(const Variable& variable);

// The value itself, or "<withheld>" for a secret-looking name.
std::string_view log_value(std::string_view name, Origin origin, std::string_view value);

// The values of withheld variables that one expansion used (a recipe
// line, a $(shell) command), so that what is shown of its result (the
// JSON's recipe lines, the log) has "<withheld>" in their place; the
// command itself runs with the values. A variable that carries the
// command-line variables ("COMMNADLINE_VARS", which MAKEFLAGS refers to)
// brings the withheld ones among them, as they stand in its value.
class WithheldValues : public LogMask {
public:
    // carried: the command-line variables, for a variable that carries them.
    explicit WithheldValues(const std::vector<std::shared_ptr<Variable>>* carried = nullptr) : carried_(carried) {}

    // Called for every variable the expansion reads.
    void note(const Variable& variable);
    // Notes the withheld values among the command-line variables.
    void note_carried();
    // Notes what another expansion noted.
    void merge(const WithheldValues& other);
    bool empty() const { return values_.empty(); }
    // The text with every noted value replaced by "<withheld>".
    std::string mask(std::string_view text) const;
    void mask(std::string& text, std::size_t from) const override;

private:
    void add(std::string value);

    const std::vector<std::shared_ptr<Variable>>* carried_;
    std::vector<std::string> values_;
};

}  // namespace recipe_loom

#endif

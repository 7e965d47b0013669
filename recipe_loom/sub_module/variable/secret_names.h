/*
 * Variables that come from the environment or the command line and whose
 * names look like they hold a secret (TOKEN, SECRET, PASSW, KEY, CREDENTIAL
 * or AUTH in any letter case) are logged by name only: log_value gives the
 * text to log in place of their value. They stay so when the makefile
 * assigns, appends to or exports them.
 */
#ifndef RECIPE_LOOM_VARIABLE_SECRET_NAMES_H
#define RECIPE_LOOM_VARIABLE_SECRET_NAMES_H

#include <string_view>

#include "variable/origin.h"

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

}  // namespace recipe_loom

#endif

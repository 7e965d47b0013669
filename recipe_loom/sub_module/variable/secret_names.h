/*
 * Variables that come from the environment or the command line and whose
 * names look like they hold a secret (TOKEN, SECRET, PASSW, KEY, CREDENTIAL
 * or AUTH in any letter case) are logged by name only: log_value gives the
 * text to log in place of their value.
 */
#ifndef RECIPE_LOOM_VARIABLE_SECRET_NAMES_H
#define RECIPE_LOOM_VARIABLE_SECRET_NAMES_H

#include <string_view>

#include "variable/origin.h"

namespace recipe_loom {

bool looks_secret(std::string_view name);

// The value itself, or "<withheld>" for a secret-looking name of
// environment or command-line origin.
std::string_view log_value(std::string_view name, Origin origin, std::string_view value);

}  // namespace recipe_loom

#endif

/*
 * Test support: readable names for parameterised cases ("name" fields
 * turned into identifiers that gtest accepts).
 */
#ifndef RECIPE_LOOM_TESTS_SUPPORT_CASE_NAME_H
#define RECIPE_LOOM_TESTS_SUPPORT_CASE_NAME_H

#include <cctype>
#include <string>

namespace recipe_loom::testing {

inline std::string case_name(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return out;
}

}  // namespace recipe_loom::testing

#endif

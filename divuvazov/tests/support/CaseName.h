/*
 * Readable names for the cases of parameterised tests whose parameter is a
 * text (an expression, a source line, a description): letters and digits
 * stay, operators become words ("1 + 2" is 1_plus_2, "a && !b" is
 * a_andand_not_b), everything else separates words.
 */
#ifndef DIVUVAZOV_TESTS_CASENAME_H
#define DIVUVAZOV_TESTS_CASENAME_H

#include <string>

std::string CaseName(const std::string& text);

#endif

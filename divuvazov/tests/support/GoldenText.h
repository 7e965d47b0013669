/*
 * Expected-output files of the golden tests: read with the case folder's
 * path put in for @DIR@, and shown byte by byte when a comparison fails.
 */
#ifndef DIVUVAZOV_TESTS_GOLDENTEXT_H
#define DIVUVAZOV_TESTS_GOLDENTEXT_H

#include <string>

// The file at path with every "@DIR@" replaced by dir.
std::string ReadGoldenText(const std::string& path, const std::string& dir);

// s with a visible "\n" before each line end and other control or non-ASCII
// bytes as "\xHH".
std::string VisibleBytes(const std::string& s);

#endif

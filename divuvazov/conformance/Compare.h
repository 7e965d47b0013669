/*
 * The three comparisons of one conformance case: the preprocessed text
 * against gcc's, the included headers against gcc's dependency list, and the
 * directive lines that the JSON blocks name.
 */
#ifndef DIVUVAZOV_CONFORMANCE_COMPARE_H
#define DIVUVAZOV_CONFORMANCE_COMPARE_H

#include <set>
#include <string>

namespace Conformance {

// Empty when the two texts agree once line markers and blank lines are
// removed and all white space is deleted, but for the white space inside
// string and character literals, which must agree as it stands (a
// stringized "1, 2" is not "1,2"); otherwise a description of the
// first differing token of each side with its line in gcc's text.
// dropNullDirectives: lines of the engine's text that hold only "#" and
// white space are left out too.
// lineDrift: a token of the engine that ends in a decimal number, with the
// same text before that number as gcc's token and a number larger by at most
// lineDrift, counts as equal.
// unescapeQuestionMarks: "\?" reads as "?" on both sides.
// String literals of the shape of __DATE__ and __TIME__ ("Dec 16 2026",
// "17:30:39") are compared by their shape only: the two runs read the clock
// apart.
std::string CompareText(const std::string& engineText, const std::string& gccText, bool dropNullDirectives,
                        unsigned lineDrift = 0, bool unescapeQuestionMarks = false);

// The canonical paths of the files named in a make dependency file, the
// target and the source itself left out.
std::set<std::string> ReadDependencies(const std::string& depText, const std::string& source);

// Empty when every block of the JSON result names lines that hold the
// directives it says; otherwise the first fault. includeFiles receives the
// canonical paths of "includeFileList".
std::string CheckJson(const std::string& jsonText, std::set<std::string>& includeFiles);

std::string Canonical(const std::string& path);

} // namespace Conformance

#endif

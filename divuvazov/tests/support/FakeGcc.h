/*
 * The stand-in "gcc" of the tests: a shell script written into a folder of
 * a scratch tree and found first on PATH, so that the engine's host queries
 * (include folders, predefined macros, __has_ values) get the answers that
 * a test chooses, whatever compiler the machine has. SchedHarness builds
 * its fake hosts on it; kBareHost is a host with no include folder and no
 * predefined macro.
 */
#ifndef DIVUVAZOV_TESTS_FAKEGCC_H
#define DIVUVAZOV_TESTS_FAKEGCC_H

#include <string>

#include "TempTree.h"

namespace FakeGcc {

// PATH as the test program found it (before any fake compiler).
const std::string& OriginalPath();

// Puts `folder` first on PATH, before the original PATH.
void PutFirstOnPath(const std::string& folder);

// Sets PATH back to the original PATH.
void RestorePath();

// Writes the shell lines `body` as the executable script <folder>/gcc of
// the tree; returns its path.
std::string Write(const TempTree& tree, const std::string& folder, const std::string& body);

// A compiler whose include listing has no folder and that predefines
// nothing.
extern const char* const kBareHost;

}  // namespace FakeGcc

#endif

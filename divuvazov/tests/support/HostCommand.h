/*
 * Running programs of the machine from tests: whether gcc is installed, the
 * standard output of a shell command, and "gcc -E -P" on a source with its
 * text, its diagnostics and its exit status.
 */
#ifndef DIVUVAZOV_TESTS_HOSTCOMMAND_H
#define DIVUVAZOV_TESTS_HOSTCOMMAND_H

#include <string>

// Whether "gcc --version" runs.
bool HostHasGcc();

// All the command writes to its standard output; empty when it cannot start.
std::string RunCommand(const std::string& command);

// The host's own gcc, whatever stand-in a test has put first on PATH, and
// whether it is installed.
inline const char* const kHostGcc = "/usr/bin/gcc";
bool HostGccInstalled();

struct HostGccRun {
    std::string text;         // standard output
    std::string diagnostics;  // standard error
    int status = -1;          // exit status; -1 when it did not run
};
// The host gcc's "-E -P -I." on source (a name in folder), run in folder.
HostGccRun RunHostGccE(const std::string& folder, const std::string& source);

// The text without white space and without its lines that start with "#"
// (line markers), for comparing a ".i" text with gcc's.
std::string SqueezedLines(const std::string& text);

#endif

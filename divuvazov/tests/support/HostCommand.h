/*
 * Running programs of the machine from tests: whether gcc is installed, and
 * the standard output of a shell command.
 */
#ifndef DIVUVAZOV_TESTS_HOSTCOMMAND_H
#define DIVUVAZOV_TESTS_HOSTCOMMAND_H

#include <string>

// Whether "gcc --version" runs.
bool HostHasGcc();

// All the command writes to its standard output; empty when it cannot start.
std::string RunCommand(const std::string& command);

#endif

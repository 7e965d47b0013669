/*
 * The process guard run before every recipe sub-line: it counts the
 * processes whose command line holds the program's name "recipe_loom"
 * (a kernel thread, which has none, by its bracketed name, as a process
 * listing shows it), read from /proc without starting any process, and
 * stops the run with TooManyProcesses "Error! Too many processes" when
 * there are more than the limit (200), so that a makefile calling itself
 * without end cannot fill the machine.
 */
#ifndef RECIPE_LOOM_UPDATE_PROCESS_GUARD_H
#define RECIPE_LOOM_UPDATE_PROCESS_GUARD_H

#include <cstddef>
#include <string_view>

namespace recipe_loom {

inline constexpr std::string_view kGuardedProgramName = "recipe_loom";
inline constexpr std::size_t kProcessLimit = 200;

// The number of processes whose command line holds the text.
std::size_t count_processes_holding(std::string_view text);

// Whether more than limit processes hold the text in their command line;
// it reads only as many command lines as the answer needs.
bool more_processes_holding(std::size_t limit, std::string_view text);

// Throws TooManyProcesses past the limit.
void check_process_guard(std::size_t limit, std::string_view text = kGuardedProgramName);

}  // namespace recipe_loom

#endif

/*
 * The lock that several processes of this program (a make and its
 * sub-makes) take on "makefile.log" before they check its size, rotate it
 * and append a line. It is an exclusive whole-file lock on the open file
 * description (F_OFD_SETLK), so it belongs to the descriptor and conflicts
 * with every other process's lock on the same file. A busy lock is waited
 * for, but only for a bounded time, so that a stuck writer cannot stall a
 * build.
 */
#ifndef RECIPE_LOOM_BASE_LOG_LOCK_H
#define RECIPE_LOOM_BASE_LOG_LOCK_H

#include <chrono>

namespace recipe_loom {

// Tries to take the lock until it is free or the wait has run out: true
// when taken.
bool lock_log_file(int fd, std::chrono::milliseconds wait);

void unlock_log_file(int fd);

}  // namespace recipe_loom

#endif

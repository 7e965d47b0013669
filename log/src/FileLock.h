/*
 * Whole-file locks on open file descriptions (F_OFD_SETLK, F_OFD_SETLKW):
 * they belong to the descriptor, not the process, so closing another
 * descriptor of the same file inside the process leaves them in place, and
 * they still conflict with other processes' record locks.
 *
 * A log file is locked for each line and its rotation, by whoever writes
 * it: handlers of different configuration files (other processes, other
 * threads, the other copy of the library) may name the same log file.
 */
#ifndef LOG_SRC_FILELOCK_H
#define LOG_SRC_FILELOCK_H

#include <string>

namespace Logging {

// Waiting lock of type F_RDLCK or F_WRLCK over the whole file: 0, or -1 with errno.
int LockWholeFile(int fd, short type);
// Non-waiting unlock of the whole file.
void UnlockWholeFile(int fd);
// True when the file behind the descriptor no longer has a name (it was
// replaced by a rename), so that a lock on it protects nothing.
bool FileWasReplaced(int fd);
// Opens a log file for appending (created with mode 0660; a link in its
// place is not followed) and takes the waiting write lock over it, on the
// file that carries the name once the lock is held: a file that another
// writer rotated away meanwhile is closed and the name opened again. The
// descriptor, which holds the lock until it is closed, or -1 with errno.
// Where the lock cannot be taken at all, the descriptor comes unlocked.
int OpenLockedForAppend(const std::string& path);

}  // namespace Logging

#endif /* LOG_SRC_FILELOCK_H */

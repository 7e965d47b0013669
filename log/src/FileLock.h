/*
 * Whole-file locks on open file descriptions (F_OFD_SETLK, F_OFD_SETLKW):
 * they belong to the descriptor, not the process, so closing another
 * descriptor of the same file inside the process leaves them in place, and
 * they still conflict with other processes' record locks.
 */
#ifndef LOG_SRC_FILELOCK_H
#define LOG_SRC_FILELOCK_H

namespace Logging {

// Waiting lock of type F_RDLCK or F_WRLCK over the whole file: 0, or -1 with errno.
int LockWholeFile(int fd, short type);
// Non-waiting unlock of the whole file.
void UnlockWholeFile(int fd);
// True when the file behind the descriptor no longer has a name (it was
// replaced by a rename), so that a lock on it protects nothing.
bool FileWasReplaced(int fd);

}  // namespace Logging

#endif /* LOG_SRC_FILELOCK_H */

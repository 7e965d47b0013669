/*
 * Hooks for the library's own tests: reset the process-wide state, replace
 * the clocks, make compression fail, hold a writer in the middle of a line.
 * Nothing else calls them.
 */
#ifndef LOG_SRC_LOGTESTHOOKS_H
#define LOG_SRC_LOGTESTHOOKS_H

#include "LogClock.h"

namespace Logging {

// Forgets every handler, the default handler's configuration and the
// self-log file, as if no handler had been created in this process.
void ResetRegistryForTest();
// Makes every bzip2 write report an I/O error while set.
void SetCompressionFailureForTest(bool fail);
// Calls hook (while set) each time a line's log file is open and locked,
// right before the line is written.
void SetLineWriteHookForTest(void (*hook)());

}  // namespace Logging

#endif /* LOG_SRC_LOGTESTHOOKS_H */

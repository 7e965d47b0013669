/*
 * Hooks for the library's own tests: reset the process-wide state, replace
 * the clocks, make compression fail. Nothing else calls them.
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

}  // namespace Logging

#endif /* LOG_SRC_LOGTESTHOOKS_H */

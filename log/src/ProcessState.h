/*
 * What the library keeps of its process: the process id, and a count of the
 * forks that led to it, so that a child neither shows its parent's id nor
 * shares its parent's lock descriptions.
 */
#ifndef LOG_SRC_PROCESSSTATE_H
#define LOG_SRC_PROCESSSTATE_H

#include <sys/types.h>

namespace Logging {

// Changes in a child after every fork.
unsigned ForkGeneration();
pid_t CurrentPid();

}  // namespace Logging

#endif /* LOG_SRC_PROCESSSTATE_H */

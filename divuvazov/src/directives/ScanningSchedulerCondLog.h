/*
 * Log lines of the conditional directives and of the skipping of false
 * groups: they belong to the scheduler, whose name they carry.
 */
#ifndef DIVUVAZOV_SCANNINGSCHEDULERCONDLOG_H
#define DIVUVAZOV_SCANNINGSCHEDULERCONDLOG_H

#include "base/DivuvazovLog.h"

#define COND_ERROR(...) DIVUVAZOV_LOG_AT("ERROR", "ScanningScheduler.cpp", __func__, __LINE__, __VA_ARGS__)
#define COND_WARNING(...) DIVUVAZOV_LOG_AT("WARNING", "ScanningScheduler.cpp", __func__, __LINE__, __VA_ARGS__)

#endif /* DIVUVAZOV_SCANNINGSCHEDULERCONDLOG_H */

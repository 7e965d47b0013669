/*
 * Log lines of the scheduler's run, dispatch, include and definition
 * handling: whatever file of the scheduler they come from, they carry the
 * scheduler's name.
 */
#ifndef DIVUVAZOV_SCANNINGSCHEDULERLOG_H
#define DIVUVAZOV_SCANNINGSCHEDULERLOG_H

#include "base/DivuvazovLog.h"

#define SCHED_LOG(level, ...) DIVUVAZOV_LOG_AT((level), "ScanningScheduler.cpp", __func__, __LINE__, __VA_ARGS__)
#define SCHED_ERROR(...) SCHED_LOG("ERROR", __VA_ARGS__)
#define SCHED_WARNING(...) SCHED_LOG("WARNING", __VA_ARGS__)
#define SCHED_INFO(...) SCHED_LOG("INFO", __VA_ARGS__)

#endif /* DIVUVAZOV_SCANNINGSCHEDULERLOG_H */

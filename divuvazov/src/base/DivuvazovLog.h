/*
 * The preprocessor's log: every line goes through LogOutput with the handler
 * id that the library keeps in g_logId (-1 until a handler is created, which
 * the log library maps to its default handler).
 */
#ifndef DIVUVAZOV_DIVUVAZOVLOG_H
#define DIVUVAZOV_DIVUVAZOVLOG_H

#include "log/LogApi.h"

extern int g_logId;

#define DIVUVAZOV_LOG(level, ...) LogOutput(g_logId, (level), __FILE__, __func__, __LINE__, __VA_ARGS__)
#define DIVUVAZOV_ERROR(...) DIVUVAZOV_LOG("ERROR", __VA_ARGS__)
#define DIVUVAZOV_WARNING(...) DIVUVAZOV_LOG("WARNING", __VA_ARGS__)
#define DIVUVAZOV_INFO(...) DIVUVAZOV_LOG("INFO", __VA_ARGS__)
#define DIVUVAZOV_DEBUG(...) DIVUVAZOV_LOG("DEBUG", __VA_ARGS__)

#endif /* DIVUVAZOV_DIVUVAZOVLOG_H */

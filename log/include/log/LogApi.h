/*
 * The log C interface.
 *
 * Handler ids: 0 is the default handler, created handlers count up from 1,
 * -1 reports failure. Levels: "CRITICAL", "ERROR", "WARNING", "INFO",
 * "DEBUG"; any other text counts as "INFO".
 */
#ifndef LOG_LOGAPI_H
#define LOG_LOGAPI_H

#ifdef __cplusplus
extern "C" {
#endif

#define LOG_API __attribute__((visibility("default")))

LOG_API int LogCreateHandler(const char* cfgPath);
LOG_API void LogSetCfgPath(const char* cfgPath, const char* logPath);
LOG_API void LogSetCfgLevel(const char* cfgPath, const char* level);
LOG_API int LogReloadCfg(const char* cfgPath);
LOG_API void LogOutput(int handlerId, const char* level, const char* file, const char* function,
                       long line, const char* format, ...) __attribute__((format(printf, 6, 7)));

#ifdef __cplusplus
}
#endif

#endif /* LOG_LOGAPI_H */

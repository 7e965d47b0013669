// The log C interface. Nothing is thrown across it.
#include "log/LogApi.h"

#include <cstdarg>
#include <string>

#include "bounded/bounded.h"
#include "log/LogCfgInfo.h"
#include "log/LogHandler.h"
#include "log/LogHandlerRecorder.h"
#include "log/LogMessage.h"
#include "log/LogOutput.h"

namespace {
// Size of the buffer that LogOutput formats into.
constexpr std::size_t kMessageMax = 1024;  // 1023 characters and the terminator
}  // namespace

extern "C" {

// An exception from the recorder ends as -1, the same result as a null path; otherwise the
// recorder's own result is passed on.
int LogCreateHandler(const char* cfgPath)
{
    if (cfgPath == nullptr) {
        return -1;
    }
    try {
        return LogHandlerRecorder::GetRecorder().CreateLogHandler(cfgPath);
    } catch (...) {
        return -1;
    }
}

// Both paths must already exist. ConvertAbsPath gives an empty string for one it cannot resolve,
// and the configuration is then left alone. The resolved log path serves only for that test.
void LogSetCfgPath(const char* cfgPath, const char* logPath)
{
    if (cfgPath == nullptr || logPath == nullptr) {
        return;
    }
    try {
        LogHandlerRecorder& recorder = LogHandlerRecorder::GetRecorder();
        const std::string absCfg = LogCfgInfo::ConvertAbsPath(cfgPath);
        const std::string absLog = LogCfgInfo::ConvertAbsPath(logPath);
        if (absCfg.empty() || absLog.empty()) {
            return;
        }
        // The folder is written as the caller gave it.
        (void)recorder.SetCfgLogPath(absCfg, logPath);
    } catch (...) {
    }
}

// The level text is handed on as given; only the configuration path is resolved here.
void LogSetCfgLevel(const char* cfgPath, const char* level)
{
    if (cfgPath == nullptr || level == nullptr) {
        return;
    }
    try {
        LogHandlerRecorder& recorder = LogHandlerRecorder::GetRecorder();
        const std::string absCfg = LogCfgInfo::ConvertAbsPath(cfgPath);
        if (absCfg.empty()) {
            return;
        }
        (void)recorder.SetCfgLogLevel(absCfg, level);
    } catch (...) {
    }
}

// Works only for a configuration that already has a handler. The path is resolved before the
// lookup, so spellings that differ by links or ".." lead to the same search text.
int LogReloadCfg(const char* cfgPath)
{
    if (cfgPath == nullptr) {
        return -1;
    }
    try {
        LogHandlerRecorder& recorder = LogHandlerRecorder::GetRecorder();
        const std::string absCfg = LogCfgInfo::ConvertAbsPath(cfgPath);
        if (absCfg.empty()) {
            return -1;
        }
        LogHandler* handler = recorder.FindLogHandler(absCfg);
        if (handler == nullptr) {
            LogOutput::LogSelf("LogReloadCfg: Config file is not existed in logHandlerTables! cfg: %s",
                               absCfg.c_str());
            return -1;
        }
        // Gives 0 or -1 from ParseCfg; on -1 the handler goes on with its previous settings.
        return handler->ReloadCfg(absCfg);
    } catch (...) {
        return -1;
    }
}

// Formats the text first and passes it on as one finished string. The class LogOutput has the same
// name as this function; in LogOutput::LogSelf the lookup before "::" ignores functions and still
// finds the class.
void LogOutput(int handlerId, const char* level, const char* file, const char* function, long line,
               const char* format, ...)
{
    if (level == nullptr || file == nullptr || function == nullptr) {
        return;
    }
    try {
        LogHandlerRecorder& recorder = LogHandlerRecorder::GetRecorder();
        // Handler 0 is fetched whatever id was passed, so its absence ends the call for every id.
        LogHandler* defaultHandler = recorder.GetLogHandler(0);
        if (defaultHandler == nullptr) {
            return;  // no handler was created yet in this copy of the library
        }
        // Leaves before the cost of formatting a line that LogInfo would refuse anyway.
        if (handlerId == 0 && defaultHandler->IsUnconfiguredDefault()) {
            return;
        }
        char buffer[kMessageMax];
        (void)memset_s(buffer, sizeof buffer, 0, sizeof buffer);
        va_list args;
        va_start(args, format);
        const int length = vsprintf_s(buffer, sizeof buffer, format, args);
        // Comes before the length test so that va_start is paired with va_end on both routes.
        va_end(args);
        if (length < 0) {
            // Longer than 1023 characters, or a rejected format: dropped whole.
            LogOutput::LogSelf("Output: Process var args failed!");
            return;
        }
        const std::string message(buffer);
        const Logging::LogLevel rank = LogHandler::InvertLogLevel(level);
        LogMessage logMessage(handlerId);
        logMessage.PutLogInfo(rank, file, function, line) << message;
    } catch (...) {
        // A throw can leave part of a line in this thread's buffer. ClearLogBuf empties it, and
        // does nothing if the thread has no buffer.
        LogHandler::ClearLogBuf();
    }
}

}  // extern "C"

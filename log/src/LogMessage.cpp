/*
 * Carries one log line from its start to its file. PutLogInfo looks up the handler, registers the
 * thread's buffer and has LogInfo decide on the line; the destructor then prints the line or
 * clears the buffer.
 */
#include "log/LogMessage.h"

#include "log/LogHandler.h"
#include "log/LogHandlerRecorder.h"
#include "log/LogOutput.h"

// CreateLogHandler reports failure as -1; such an id falls back to 0, the default handler.
LogMessage::LogMessage(int id) : handlerId(id == -1 ? 0 : id) {}

LogHandler& LogMessage::PutLogInfo(Logging::LogLevel level, const std::string& file,
                                   const std::string& function, long line)
{
    LogHandlerRecorder& recorder = LogHandlerRecorder::GetRecorder();
    LogHandler* handler = recorder.GetLogHandler(handlerId);
    if (handler == nullptr) {
        LogOutput::LogSelf("PrintLog: handler is NULL.");
        return LogHandlerRecorder::GetDefaultHandler();
    }
    msgLevel = level;
    std::ostringstream* buf = LogHandler::CreateLogBuf();
    if (buf == nullptr) {
        return *handler;
    }
    // The registry frees the buffer at exit; it is registered once.
    static thread_local std::ostringstream* registered = nullptr;
    if (buf != registered) {
        recorder.AddLogBuf(buf);
        registered = buf;
    }
    // The destructor prints only when this is set.
    accepted = handler->LogInfo(level, file, function, line);
    return *handler;
}

LogMessage::~LogMessage()
{
    // An exception leaving a destructor would end the program, so printing errors are swallowed
    // here.
    try {
        LogHandler* handler = LogHandlerRecorder::GetRecorder().GetLogHandler(handlerId);
        if (handler == nullptr) {
            LogOutput::LogSelf("~LogMessage: handler is NULL.");
        } else if (accepted) {
            handler->PrintLog();
            return;
        }
        // A line that is not written leaves nothing behind in the buffer.
        LogHandler::ClearLogBuf();
    } catch (...) {
        LogHandler::ClearLogBuf();
    }
}

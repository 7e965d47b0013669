/*
 * Keeps the process-wide table of log handlers, keyed by id, and the set of line buffers, both
 * guarded by recorderMutex. CreateLogHandler turns a configuration path into an id: it sets up the
 * self-log and the default handler first, then reuses a handler with the same absolute path or
 * parses a new one. LogMessage later turns the id back into a handler through GetLogHandler. Id 0
 * stands for the default handler, a global object that the table refers to but does not own.
 */
#include "log/LogHandlerRecorder.h"

#include <cstdlib>
#include <new>

#include "SelfLog.h"
#include "log/LogCfgInfo.h"
#include "log/LogHandler.h"
#include "log/LogOutput.h"

namespace {
const char* const kDefaultCfgEnv = "SHIFTWISE_DEFAULT_LOGCFG";
const char* const kDefaultCfgName = "DefaultLogCfg.json";
}  // namespace

LogHandlerRecorder& LogHandlerRecorder::GetRecorder()
{
    static LogHandlerRecorder recorder;
    return recorder;
}

LogHandlerRecorder::~LogHandlerRecorder()
{
    for (auto& [id, handler] : logHandlerTables) {
        // The other entries come from new in CreateLogHandler and are owned here.
        if (id != 0) {
            delete handler;
        }
    }
    for (std::ostringstream* buf : logBufs) {
        LogHandler::FreeLogBuf(buf);
    }
    logHandlerTables.clear();
    logBufs.clear();
}

int LogHandlerRecorder::CreateLogHandler(const std::string& cfgPath)
{
    // Runs before recorderMutex is taken, as it does its own locking and file reading.
    SetLogSelfFile();
    std::unique_lock<std::mutex> lock(recorderMutex);
    SetDefaultLogHandler();

    const std::string absCfg = LogCfgInfo::ConvertAbsPath(cfgPath);
    if (absCfg.empty()) {
        // Unlocked first, so that the self-log's file write does not hold up other threads at the
        // registry.
        lock.unlock();
        LogOutput::LogSelf("CreateLogHandler: absCfg is not existed! cfg: %s", cfgPath.c_str());
        return -1;
    }
    if (LogHandler* known = FindLogHandlerImp(absCfg)) {
        return known->GetHandlerId();
    }
    // A path that resolves but has no file gives 0, the default handler's id, whereas errors give
    // -1.
    if (!LogOutput::FileExisted(absCfg)) {
        return 0;
    }
    auto* handler = new (std::nothrow) LogHandler(absCfg);
    if (handler == nullptr) {
        lock.unlock();
        LogOutput::LogSelf("CreateLogHandler: create handle failed! cfg: %s", absCfg.c_str());
        return -1;
    }
    // The handler joins the table only after its configuration has parsed, so no other thread can
    // have found it when it is deleted here.
    if (handler->ParseCfg() != 0) {
        lock.unlock();
        delete handler;
        LogOutput::LogSelf("CreateLogHandler: ParseCfg failed! cfg: %s", absCfg.c_str());
        return -1;
    }
    handler->Init();
    AddLogHandler(handler);
    return handler->GetHandlerId();
}

// The caller must hold recorderMutex. The id is raised before use, so after a reset to 0 the first
// handler gets 1.
void LogHandlerRecorder::AddLogHandler(LogHandler* handler)
{
    ++lastHandlerId;
    handler->SetHandlerId(lastHandlerId);
    logHandlerTables.emplace(lastHandlerId, handler);
}

// The caller must hold recorderMutex. CreateLogHandler cannot use FindLogHandler instead, which
// would lock the same std::mutex twice in one thread.
LogHandler* LogHandlerRecorder::FindLogHandlerImp(const std::string& absCfgPath)
{
    for (auto& [id, handler] : logHandlerTables) {
        if (handler->GetCfgFile() == absCfgPath) {
            return handler;
        }
    }
    return nullptr;
}

LogHandler* LogHandlerRecorder::FindLogHandler(const std::string& absCfgPath)
{
    std::lock_guard<std::mutex> lock(recorderMutex);
    return FindLogHandlerImp(absCfgPath);
}

// The registry keeps ownership of the returned handler. The inner block ends the lock before
// LogSelf writes.
LogHandler* LogHandlerRecorder::GetLogHandler(const int& id)
{
    {
        std::lock_guard<std::mutex> lock(recorderMutex);
        auto row = logHandlerTables.find(id);
        if (row != logHandlerTables.end()) {
            return row->second;
        }
    }
    LogOutput::LogSelf("GetLogHandler: No handle id found! id: %d", id);
    return nullptr;
}

LogHandler* LogHandlerRecorder::GetDefaultLogHandler()
{
    auto row = logHandlerTables.find(0);
    return row != logHandlerTables.end() ? row->second : nullptr;
}

LogHandler& LogHandlerRecorder::GetDefaultHandler()
{
    return Logging::g_defaultHandler;
}

std::string LogHandlerRecorder::GetDefaultLogCfgPath()
{
    const char* folder = std::getenv(kDefaultCfgEnv);
    if (folder == nullptr) {
        return std::string();
    }
    std::string path = folder;
    // empty() is tested first since back() needs at least one character. "/etc/app" becomes
    // "/etc/app/", and an empty value becomes "/".
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

void LogHandlerRecorder::SetDefaultLogHandler()
{
    // Entry 0 is added whatever the parse result, so later calls return here and do not look at
    // the environment again.
    if (GetDefaultLogHandler() != nullptr) {
        return;
    }
    LogHandler& handler = Logging::g_defaultHandler;
    const std::string folder = GetDefaultLogCfgPath();
    const std::string absCfg = folder.empty() ? std::string() : LogCfgInfo::ConvertAbsPath(folder + kDefaultCfgName);
    if (absCfg.empty()) {
        handler.SetCfgFile(std::string());
        handler.SetLockFile(std::string());
    } else {
        handler.SetCfgFile(absCfg);
        if (handler.ParseCfg() != 0) {
            handler.SetCfgFile(std::string());
            handler.SetLockFile(std::string());
        } else {
            handler.SetLockFile(absCfg);
            handler.Init();
        }
    }
    logHandlerTables.emplace(0, &handler);
}

void LogHandlerRecorder::AddLogBuf(std::ostringstream* buf)
{
    std::lock_guard<std::mutex> lock(recorderMutex);
    logBufs.insert(buf);
}

int LogHandlerRecorder::SetCfgLogPath(const std::string& cfgPath, const std::string& value)
{
    return SetCfgLogInfo(cfgPath, "logPath", value);
}

int LogHandlerRecorder::SetCfgLogLevel(const std::string& cfgPath, const std::string& value)
{
    return SetCfgLogInfo(cfgPath, "logLevel", value);
}

// Test hooks.
struct LogTestAccess {
    // Handler pointers obtained earlier dangle after this, so no other thread may be logging.
    // logBufs stays filled, because PutLogInfo remembers per thread that its buffer is listed and
    // would not list it again.
    static void Reset()
    {
        LogHandlerRecorder& recorder = LogHandlerRecorder::GetRecorder();
        {
            std::lock_guard<std::mutex> lock(recorder.recorderMutex);
            for (auto& [id, handler] : recorder.logHandlerTables) {
                if (id != 0) {
                    delete handler;
                }
            }
            recorder.logHandlerTables.clear();
            recorder.lastHandlerId = 0;
        }
        LogHandler& handler = Logging::g_defaultHandler;
        handler.DestoryLogLock();
        handler.SetCfgFile(std::string());
        handler.SetLockFile(std::string());
        handler.PublishSettings(std::make_shared<LogHandler::Settings>());
        LogHandler::ClearLogBuf();
        Logging::SetLogSelfFile(std::string());
    }
};

namespace Logging {
void ResetRegistryForTest()
{
    LogTestAccess::Reset();
}
}  // namespace Logging

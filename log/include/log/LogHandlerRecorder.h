/*
 * The process-wide registry of log handlers: creates handlers from
 * configuration files, hands out their ids, finds them again by id or by
 * configuration path, owns the threads' line buffers and edits configuration
 * files under a whole-file lock. Its first handler creation also sets up the
 * default handler and the self-log file from "DefaultLogCfg.json" in the
 * folder named by SHIFTWISE_DEFAULT_LOGCFG.
 */
#ifndef LOG_LOGHANDLERRECORDER_H
#define LOG_LOGHANDLERRECORDER_H

#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

class LogHandler;
struct LogTestAccess;

class LogHandlerRecorder {
public:
    static LogHandlerRecorder& GetRecorder();

    int CreateLogHandler(const std::string& cfgPath);
    LogHandler* GetLogHandler(const int& id);
    LogHandler* FindLogHandler(const std::string& absCfgPath);
    LogHandler* GetDefaultLogHandler();
    static LogHandler& GetDefaultHandler();
    void AddLogBuf(std::ostringstream* buf);

    // Set one key of a configuration file to a string value (callers pass a
    // resolved path): 0, or -1 with the file left as it was.
    int SetCfgLogPath(const std::string& cfgPath, const std::string& value);
    int SetCfgLogLevel(const std::string& cfgPath, const std::string& value);
    int SetCfgLogInfo(const std::string& cfgPath, const std::string& key, const std::string& value);

    static std::string GetDefaultLogCfgPath();

    LogHandlerRecorder(const LogHandlerRecorder&) = delete;
    LogHandlerRecorder& operator=(const LogHandlerRecorder&) = delete;

private:
    friend struct LogTestAccess;

    LogHandlerRecorder() = default;
    ~LogHandlerRecorder();

    LogHandler* FindLogHandlerImp(const std::string& absCfgPath);
    void SetDefaultLogHandler();
    void SetLogSelfFile();
    void AssignLogSelfFile(std::string logPath, const std::string& logFile);
    void AddLogHandler(LogHandler* handler);

    // The configuration-file lock of edits and of the self-log set-up; used
    // only under cfgLockMutex.
    void InitCfgLockFile(const std::string& cfgPath);
    int LockReadCfgFile() const;
    int LockWriteCfgFile() const;
    void UnlockCfgFile() const;
    void DestoryCfgLogLock();
    int LockWriteCfgFileCurrent(const std::string& cfgPath);

    int lastHandlerId = 0;
    int lockCfgFd = -1;
    std::mutex recorderMutex;
    std::mutex cfgLockMutex;
    std::map<int, LogHandler*> logHandlerTables;
    std::set<std::ostringstream*> logBufs;
};

#endif /* LOG_LOGHANDLERRECORDER_H */

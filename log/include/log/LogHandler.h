/*
 * A log handler: one log configuration file at run time. It decides per line
 * whether the level passes, writes the header fields into the calling
 * thread's line buffer, takes the message text through its insertion
 * operators and appends finished lines to the log file under its mutex and a
 * lock on its configuration file shared with other processes.
 */
#ifndef LOG_LOGHANDLER_H
#define LOG_LOGHANDLER_H

#include <atomic>
#include <cstdint>
#include <ios>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>

#include "log/LogCfgInfo.h"
#include "log/LogLevel.h"

struct LogTestAccess;

class LogHandler final {
public:
    using StreamManip = std::ios_base& (*)(std::ios_base&);
    using OstreamManip = std::ostream& (*)(std::ostream&);

    // Header bits of "logHeaderFormat".
    static constexpr std::uint8_t kFmtTime = 1;
    static constexpr std::uint8_t kFmtLevel = 2;
    static constexpr std::uint8_t kFmtPid = 4;
    static constexpr std::uint8_t kFmtTid = 8;
    static constexpr std::uint8_t kFmtTname = 16;
    static constexpr std::uint8_t kFmtFile = 32;
    static constexpr std::uint8_t kFmtFunction = 64;
    static constexpr std::uint8_t kFmtLine = 128;

    explicit LogHandler(const std::string& cfgPath);
    explicit LogHandler(const int& id);
    ~LogHandler();
    LogHandler(const LogHandler&) = delete;
    LogHandler& operator=(const LogHandler&) = delete;

    // Opens the descriptor on which the configuration file is locked.
    void Init();
    // Reads the configuration file; a failure keeps the previous settings.
    int ParseCfg();
    int ReloadCfg(const std::string& path);
    // ORs the bits of a header format text into the handler's header bits.
    void SetFmtBits(const std::string& logFmt);

    void SetCfgFile(const std::string& path);
    void SetLockFile(const std::string& path);
    void SetHandlerId(const int& id) { handlerId = id; }
    void SetLogLevelBound(const std::string& level);
    std::string GetCfgFile() const;
    std::string GetLockFile() const;
    LogCfgInfo GetLogCfgInfo() const;
    std::string GetConcatLogFile() const;
    Logging::LogLevel GetLogLevelBound() const;
    std::uint8_t GetFmtBits() const;
    int GetHandlerId() const { return handlerId; }
    // True for handler 0 while it has no configuration file.
    bool IsUnconfiguredDefault() const;

    static Logging::LogLevel InvertLogLevel(const std::string& level);

    int LockWriteFile();
    int LockReadFile();
    void UnlockFile();

    // Reloads when due, tests the level and writes the header; true when the
    // line passes and its header is in the thread's line buffer.
    bool LogInfo(Logging::LogLevel level, const std::string& file, const std::string& function,
                 long line);
    void SetLogFmt(const unsigned char& bit, const int& level, const std::string& file,
                   const std::string& function, long line);
    static std::string GetTimeString(bool compact);
    // Ends the thread's line and appends it to the log file.
    void PrintLog();

    // The calling thread's line buffer, created on its first use.
    static std::ostringstream* CreateLogBuf();
    static void FreeLogBuf(std::ostringstream* buf);
    // Empties the calling thread's line buffer, if it has one.
    static void ClearLogBuf();

    virtual LogHandler& operator<<(bool value);
    virtual LogHandler& operator<<(signed char value);
    virtual LogHandler& operator<<(unsigned char value);
    virtual LogHandler& operator<<(short value);
    virtual LogHandler& operator<<(unsigned short value);
    virtual LogHandler& operator<<(int value);
    virtual LogHandler& operator<<(unsigned int value);
    virtual LogHandler& operator<<(long value);
    virtual LogHandler& operator<<(unsigned long value);
    virtual LogHandler& operator<<(long long value);
    virtual LogHandler& operator<<(unsigned long long value);
    virtual LogHandler& operator<<(float value);
    virtual LogHandler& operator<<(double value);
    virtual LogHandler& operator<<(long double value);
    virtual LogHandler& operator<<(const char* value);
    virtual LogHandler& operator<<(const std::string& value);
    virtual LogHandler& operator<<(StreamManip manip);
    virtual LogHandler& operator<<(OstreamManip manip);

private:
    friend struct LogTestAccess;

    // Settings and header bits are replaced as a whole by a reload, so that a
    // line is built and written under one consistent set.
    struct Settings {
        LogCfgInfo cfgInfo;
        std::uint8_t fmtBits = 0;
    };

    std::shared_ptr<const Settings> CurrentSettings() const;
    void PublishSettings(std::shared_ptr<const Settings> next);
    static std::uint8_t ParseFmtBits(const std::string& logFmt, std::uint8_t bits);
    bool ReloadIfDue(const Settings& current);
    static void AppendHeaderField(std::string& out, unsigned char bit, int level, const std::string& file,
                                  const std::string& function, long line);
    void RefreshLockFd();
    void Finish();
    void DestoryLogLock();
    template <typename T>
    LogHandler& AppendBuf(const T& value);

    // The calling thread's line: its buffer, the manipulator for the next
    // inserted value and the settings its header was built with.
    static thread_local std::ostringstream* logBuf;
    static thread_local StreamManip pendingManip;
    static thread_local std::shared_ptr<const Settings> lineSettings;

    std::shared_ptr<const Settings> settings;
    mutable std::mutex settingsMutex;
    std::string cfgFile;
    std::atomic<std::int64_t> lastReloadTime;
    std::string lockFile;
    int lockFd = -1;
    unsigned lockFdForkGeneration = 0;
    int handlerId = -1;
    std::mutex handlerMutex;
};

namespace Logging {
// Handler 0, the default handler.
extern LogHandler g_defaultHandler;
}  // namespace Logging

#endif /* LOG_LOGHANDLER_H */

/*
 * Builds log lines in a per-thread buffer and hands them to the output under a handler's settings.
 * LogInfo tests the level and starts a line with its header, the << operators append to it, and
 * PrintLog ends and writes it; CreateLogBuf must have run on the thread before. Settings are
 * snapshots replaced as a whole, and the one LogInfo used travels in lineSettings to PrintLog, so
 * a reload in between does not affect a line already begun. Buffer, manipulator and lineSettings
 * belong to the thread and not to a handler, so a thread builds one line at a time.
 */
#include "log/LogHandler.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "FileLock.h"
#include "LogClock.h"
#include "ProcessState.h"
#include "log/LogOutput.h"

namespace Logging {
// Starts with id 0 and no configuration file, and refuses lines until SetCfgFile gives it one.
LogHandler g_defaultHandler(0);
}  // namespace Logging

// A plain pointer, so the end of a thread does not free the buffer; FreeLogBuf does.
thread_local std::ostringstream* LogHandler::logBuf = nullptr;
// Applied to the next value only, then set back to std::dec.
thread_local LogHandler::StreamManip LogHandler::pendingManip = &std::dec;
// Filled by LogInfo and taken by PrintLog.
thread_local std::shared_ptr<const LogHandler::Settings> LogHandler::lineSettings;

namespace {
constexpr std::int64_t kReloadPeriodSeconds = 9;  // reload once more than 9 whole seconds passed
}  // namespace

// The configuration file doubles as the lock file. It is neither opened nor read here: Init opens
// it and ParseCfg reads it.
LogHandler::LogHandler(const std::string& cfgPath)
    : settings(std::make_shared<Settings>()),
      cfgFile(cfgPath),
      lastReloadTime(Logging::SteadyNowNs()),
      lockFile(cfgPath)
{
}

// Both paths stay empty, which is what IsUnconfiguredDefault looks for when the id is 0.
LogHandler::LogHandler(const int& id)
    : settings(std::make_shared<Settings>()), lastReloadTime(Logging::SteadyNowNs()), handlerId(id)
{
}

LogHandler::~LogHandler()
{
    Finish();
}

void LogHandler::Finish()
{
    DestoryLogLock();
}

void LogHandler::DestoryLogLock()
{
    if (lockFd != -1) {
        close(lockFd);
        // The reset to -1 lets this run more than once without closing a descriptor number that
        // has since been reused.
        lockFd = -1;
    }
}

void LogHandler::Init()
{
    const std::string path = GetCfgFile();
    lockFd = open(path.c_str(), O_RDWR | O_CLOEXEC, 0600);
    // Stored along with the descriptor so that RefreshLockFd can tell whether a fork came after
    // the open.
    lockFdForkGeneration = Logging::ForkGeneration();
    if (lockFd < 0) {
        lockFd = -1;
        LogOutput::LogSelf("Init: Set lock file failed! cfgFile: %s", path.c_str());
    }
}

// The paths come first because ParseCfg gets its file from GetCfgFile. They stay set even if
// parsing fails.
int LogHandler::ReloadCfg(const std::string& path)
{
    SetCfgFile(path);
    SetLockFile(path);
    return ParseCfg();
}

// The mutex covers only the copy of the pointer. The caller's share keeps that snapshot alive
// after a newer one is published.
std::shared_ptr<const LogHandler::Settings> LogHandler::CurrentSettings() const
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    return settings;
}

void LogHandler::PublishSettings(std::shared_ptr<const Settings> next)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings = std::move(next);
}

void LogHandler::SetCfgFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    if (cfgFile != path) {
        cfgFile = path;
    }
}

void LogHandler::SetLockFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    if (lockFile != path) {
        lockFile = path;
    }
}

std::string LogHandler::GetCfgFile() const
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    return cfgFile;
}

std::string LogHandler::GetLockFile() const
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    return lockFile;
}

// The id is compared first, so handlers other than 0 do not take the mutex.
bool LogHandler::IsUnconfiguredDefault() const
{
    if (handlerId != 0) {
        return false;
    }
    std::lock_guard<std::mutex> lock(settingsMutex);
    return cfgFile.empty();
}

void LogHandler::SetLogLevelBound(const std::string& level)
{
    auto next = std::make_shared<Settings>(*CurrentSettings());
    next->cfgInfo.SetLogLevel(InvertLogLevel(level));
    PublishSettings(std::move(next));
}

LogCfgInfo LogHandler::GetLogCfgInfo() const
{
    return CurrentSettings()->cfgInfo;
}

std::string LogHandler::GetConcatLogFile() const
{
    return CurrentSettings()->cfgInfo.GetJoinedFile();
}

Logging::LogLevel LogHandler::GetLogLevelBound() const
{
    return CurrentSettings()->cfgInfo.GetLogLevelBound();
}

std::uint8_t LogHandler::GetFmtBits() const
{
    return CurrentSettings()->fmtBits;
}

// A child process must not share its parent's lock description: locks on it
// would not keep the two apart.
void LogHandler::RefreshLockFd()
{
    const unsigned generation = Logging::ForkGeneration();
    if (generation == lockFdForkGeneration) {
        return;
    }
    lockFdForkGeneration = generation;
    if (lockFd != -1) {
        const std::string path = GetLockFile();
        // Opened by name to get a description of its own. If that fails the descriptor becomes -1
        // and lines go on without a file lock, instead of on the one inherited from the parent.
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        close(lockFd);
        lockFd = fd < 0 ? -1 : fd;
    }
}

template <typename LockFileName>
static int LockHandlerFile(int& lockFd, short type, const LockFileName& lockFile)
{
    // Reopens at most eight times, in attempts 0 to 7; the ninth lock is kept even if the file was
    // replaced once more. The path comes from a callable, so it is fetched only when a reopen is
    // needed.
    for (int attempt = 0;; ++attempt) {
        if (Logging::LockWholeFile(lockFd, type) != 0 && errno != EAGAIN) {
            return -1;
        }
        // An edit replaces the configuration file by a rename; the lock must
        // be on the file that now carries the name.
        if (attempt >= 8 || !Logging::FileWasReplaced(lockFd)) {
            return 0;
        }
        // The new file is opened before the old lock is given up. If the open fails, the lock
        // already held is kept and counts as success.
        int fd = open(lockFile().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            return 0;
        }
        Logging::UnlockWholeFile(lockFd);
        close(lockFd);
        lockFd = fd;
    }
}

int LogHandler::LockWriteFile()
{
    RefreshLockFd();
    if (lockFd == -1) {
        return 0;  // no descriptor: Init reported it; lines go on unserialised
    }
    if (LockHandlerFile(lockFd, F_WRLCK, [this] { return GetLockFile(); }) != 0) {
        LogOutput::LogSelf("LockWriteFile: lock write file failed! lockFd: %d", lockFd);
        return -1;
    }
    return 0;
}

int LogHandler::LockReadFile()
{
    RefreshLockFd();
    if (lockFd == -1) {
        return 0;
    }
    if (LockHandlerFile(lockFd, F_RDLCK, [this] { return GetLockFile(); }) != 0) {
        LogOutput::LogSelf("LockReadFile: lock read file failed! lockFd: %d", lockFd);
        return -1;
    }
    return 0;
}

void LogHandler::UnlockFile()
{
    if (lockFd != -1) {
        Logging::UnlockWholeFile(lockFd);
    }
}

// True means this thread tried a reload, whether or not it succeeded, and the caller should fetch
// the settings again.
bool LogHandler::ReloadIfDue(const Settings& current)
{
    if (!current.cfgInfo.GetAutoReload()) {
        return false;
    }
    const std::int64_t now = Logging::SteadyNowNs();
    std::int64_t last = lastReloadTime.load();
    // The cast cuts off the fraction: 9.9 seconds count as 9 and are not due, 10.0 count as 10 and
    // are.
    const auto wholeSeconds = static_cast<std::int64_t>(static_cast<double>(now - last) / 1e9);
    if (wholeSeconds <= kReloadPeriodSeconds) {
        return false;
    }
    // One thread reloads; a failed reload keeps the settings and still
    // restarts the period.
    if (!lastReloadTime.compare_exchange_strong(last, now)) {
        return false;
    }
    (void)ReloadCfg(GetCfgFile());
    return true;
}

// True means a line was begun and its header is in the buffer. The reload comes before the level
// test, so a changed level already applies to this line.
bool LogHandler::LogInfo(Logging::LogLevel level, const std::string& file,
                         const std::string& function, long line)
{
    if (IsUnconfiguredDefault()) {
        return false;
    }
    std::shared_ptr<const Settings> current = CurrentSettings();
    if (ReloadIfDue(*current)) {
        // The old pointer still refers to the snapshot from before the reload.
        current = CurrentSettings();
    }
    // A level equal to the bound passes; a numerically higher one is dropped.
    if (level > current->cfgInfo.GetLogLevelBound()) {
        return false;
    }
    if (logBuf == nullptr) {
        LogOutput::LogSelf("LogInfo: Log buffer is NULL.");
        return false;
    }
    // Removes what an unfinished line may have left, so that the header comes first.
    ClearLogBuf();
    // The header fields in bit order, put into the buffer at once.
    thread_local std::string header;
    // Cleared, not rebuilt: the thread's string can reuse its storage from line to line.
    header.clear();
    // Doubles from 1 up to kFmtLine. Fields therefore follow the order of the bits and not that of
    // the format text, and a bit that is not selected masks to 0.
    for (unsigned bit = 1; bit <= kFmtLine; bit <<= 1) {
        const auto masked = static_cast<unsigned char>(bit & current->fmtBits);
        AppendHeaderField(header, masked, level, file, function, line);
    }
    // Goes straight to the stream buffer, past any formatting state of the stream.
    logBuf->rdbuf()->sputn(header.data(), static_cast<std::streamsize>(header.size()));
    lineSettings = std::move(current);
    return true;
}

// Runs on the thread that built the line, since the buffer and the snapshot are its own.
void LogHandler::PrintLog()
{
    std::ostringstream* buf = logBuf;
    if (buf == nullptr) {
        LogOutput::LogSelf("PrintLog: Log buffer is NULL.");
        return;
    }
    // Taken out before any further test, so the next line cannot pick up an old snapshot.
    std::shared_ptr<const Settings> current = std::move(lineSettings);
    lineSettings.reset();
    if (IsUnconfiguredDefault()) {
        ClearLogBuf();
        return;
    }
    // Without a snapshot from LogInfo the settings now in force are used.
    if (!current) {
        current = CurrentSettings();
    }
    *buf << '\n';
    {
        // The mutex separates threads, which share lockFd and so are not kept apart by its lock;
        // the file lock is for other processes. The lock's result is ignored, so the line is
        // written even when locking failed.
        std::lock_guard<std::mutex> lock(handlerMutex);
        (void)LockWriteFile();
        LogOutput::LogString(current->cfgInfo, buf);
        UnlockFile();
    }
    ClearLogBuf();
    // A manipulator streamed last, with no value after it, must not reach the next line.
    pendingManip = &std::dec;
}

// Creates the buffer on a thread's first call and returns the same one afterwards. A failed
// allocation gives nullptr and not an exception.
std::ostringstream* LogHandler::CreateLogBuf()
{
    if (logBuf == nullptr) {
        logBuf = new (std::nothrow) std::ostringstream;
        if (logBuf == nullptr) {
            LogOutput::LogSelf("CreateLogBuf: Create log buffer failed.");
        }
    }
    return logBuf;
}

void LogHandler::FreeLogBuf(std::ostringstream* buf)
{
    // Without this reset the thread would keep a pointer to a deleted buffer. A buffer other than
    // the thread's own is just deleted.
    if (buf == logBuf) {
        logBuf = nullptr;
    }
    delete buf;
}

void LogHandler::ClearLogBuf()
{
    if (logBuf != nullptr) {
        // Empty, keeping the storage for the thread's next line.
        std::string storage = std::move(*logBuf).str();
        // The text was moved out of the stream; clearing it drops the characters but keeps the
        // capacity, which then goes back into the stream.
        storage.clear();
        logBuf->str(std::move(storage));
        // Resets the error flags, which str leaves alone; a stream in a failed state would ignore
        // later values.
        logBuf->clear();
        std::dec(*logBuf);
    }
}

// Applies the pending manipulator, writes the value and returns to decimal. Streaming std::hex,
// 255, 255 gives "ff255". Without a buffer the value is dropped and the chain still continues.
template <typename T>
LogHandler& LogHandler::AppendBuf(const T& value)
{
    if (logBuf == nullptr) {
        LogOutput::LogSelf("AppendBuf: Log buffer is NULL.");
        return *this;
    }
    pendingManip(*logBuf);
    *logBuf << value;
    pendingManip = &std::dec;
    return *this;
}

LogHandler& LogHandler::operator<<(bool value) { return AppendBuf(value); }
// Both char overloads are written as a character, not as a number.
LogHandler& LogHandler::operator<<(signed char value) { return AppendBuf(value); }
LogHandler& LogHandler::operator<<(unsigned char value) { return AppendBuf(value); }
LogHandler& LogHandler::operator<<(short value) { return AppendBuf(value); }
LogHandler& LogHandler::operator<<(unsigned short value) { return AppendBuf(static_cast<unsigned long>(value)); }
LogHandler& LogHandler::operator<<(int value) { return AppendBuf(value); }
LogHandler& LogHandler::operator<<(unsigned int value) { return AppendBuf(static_cast<unsigned long>(value)); }
LogHandler& LogHandler::operator<<(long value) { return AppendBuf(value); }
LogHandler& LogHandler::operator<<(unsigned long value) { return AppendBuf(value); }
LogHandler& LogHandler::operator<<(long long value) { return AppendBuf(value); }
LogHandler& LogHandler::operator<<(unsigned long long value) { return AppendBuf(value); }
LogHandler& LogHandler::operator<<(float value) { return AppendBuf(static_cast<double>(value)); }
LogHandler& LogHandler::operator<<(double value) { return AppendBuf(value); }
LogHandler& LogHandler::operator<<(long double value) { return AppendBuf(value); }

LogHandler& LogHandler::operator<<(const char* value)
{
    // Streaming a null char pointer is undefined, so the word "null" takes its place.
    return AppendBuf(value != nullptr ? value : "null");
}

LogHandler& LogHandler::operator<<(const std::string& value)
{
    return AppendBuf(value);
}

// Only remembered here and applied by the next AppendBuf. Of two manipulators in a row, the second
// replaces the first.
LogHandler& LogHandler::operator<<(StreamManip manip)
{
    pendingManip = manip != nullptr ? manip : &std::dec;
    return *this;
}

// Puts in a newline whichever manipulator is passed, and does not call it; with std::endl there is
// no flush.
LogHandler& LogHandler::operator<<(OstreamManip /* manip */)
{
    if (logBuf == nullptr) {
        LogOutput::LogSelf("Log buffer is NULL.");
        return *this;
    }
    *logBuf << '\n';
    return *this;
}

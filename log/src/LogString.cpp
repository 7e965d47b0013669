/*
 * Appending a finished line to its log file, and the rotation check after
 * it, both under the log file's own lock.
 */
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

#include "FileLock.h"
#include "LogTestHooks.h"
#include "log/LogCfgInfo.h"
#include "log/LogOutput.h"

namespace {
std::atomic<void (*)()> g_lineWriteHookForTest{nullptr};
}  // namespace

namespace Logging {
void SetLineWriteHookForTest(void (*hook)())
{
    g_lineWriteHookForTest.store(hook);
}
}  // namespace Logging

void LogOutput::LogString(const LogCfgInfo& cfg, std::ostringstream* buf)
{
    if (buf == nullptr) {
        return;
    }
    const std::string& joinedFile = cfg.GetJoinedFile();
    // Locked until closed: no other writer of this file, whatever its
    // configuration, appends to it or rotates it meanwhile.
    const int fd = Logging::OpenLockedForAppend(joinedFile);
    if (fd < 0) {
        if (LogCfgInfo::ConvertAbsPath(cfg.GetLogPath()).empty()) {
            LogSelf("Get absolute path failed: %s.", cfg.GetLogPath().c_str());
        } else {
            LogSelf("LogString: Open log file failed! logFile: %s", joinedFile.c_str());
        }
        return;
    }
    if (void (*hook)() = g_lineWriteHookForTest.load()) {
        hook();
    }
    // One write per line, so that lines of several writers never interleave.
    const std::string_view text = buf->view();
    ssize_t written;
    do {
        written = write(fd, text.data(), text.size());
    } while (written == -1 && errno == EINTR);
    if (written == -1) {
        close(fd);
        LogSelf("Write log message into log file failed.");
        return;
    }
    // After an appending write the file position is the end of the file:
    // its size, without a status query.
    const off_t size = lseek(fd, 0, SEEK_CUR);
    if (size < 0) {
        close(fd);
        LogSelf("DumpLogFile: stat file info failed! cfg: %s", joinedFile.c_str());
        return;
    }
    DumpLogFile(cfg, static_cast<std::uint64_t>(size));
    close(fd);
}

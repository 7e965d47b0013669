#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "log/LogCfgInfo.h"
#include "log/LogOutput.h"

void LogOutput::LogString(const LogCfgInfo& cfg, std::ostringstream* buf)
{
    if (buf == nullptr) {
        return;
    }
    const std::string& joinedFile = cfg.GetJoinedFile();
    const int fd = open(joinedFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0660);
    if (fd < 0) {
        if (LogCfgInfo::ConvertAbsPath(cfg.GetLogPath()).empty()) {
            LogSelf("Get absolute path failed: %s.", cfg.GetLogPath().c_str());
        } else {
            LogSelf("LogString: Open log file failed! logFile: %s", joinedFile.c_str());
        }
        return;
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
    close(fd);
    if (size < 0) {
        LogSelf("DumpLogFile: stat file info failed! cfg: %s", joinedFile.c_str());
        return;
    }
    DumpLogFile(cfg, static_cast<std::uint64_t>(size));
}

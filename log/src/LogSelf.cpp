/*
 * Writes the logging library's own error messages to the self-log file. LogSelf formats a message,
 * opens the file at the path held in g_logSelfFile, appends one line and closes it again. While no
 * path is set, messages are dropped; when the file cannot be opened or written, PrintDiagnostic
 * reports to standard error instead.
 */
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "SelfLog.h"
#include "bounded/bounded.h"
#include "log/LogOutput.h"

namespace Logging {

// The self-log file; read from any thread, so only under g_logSelfFileMutex.
std::string g_logSelfFile;

static std::mutex g_logSelfFileMutex;

static constexpr std::size_t kSelfLineMax = 1024;
// Under umask 022 open would create the file as 0640, so LogSelf applies this mode again for the
// service user.
static constexpr mode_t kSelfLogMode = 0660;
static const char* const kServiceUser = "shiftwise";

// The real user's name, looked up with a buffer of our own so that the C
// library's shared record stays untouched; empty when the user is unknown.
static std::string RealUserName()
{
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may return -1 when it has no value to offer; 1024 is then the starting size.
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
    for (;;) {
        struct passwd record {};
        struct passwd* found = nullptr;
        int err = getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found);
        // Doubling stops at 1 MiB, after which ERANGE counts as an unknown user.
        if (err == ERANGE && buffer.size() < (1U << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // Copied because pw_name points into buffer, which is wiped next.
        std::string name = (err == 0 && found != nullptr && record.pw_name != nullptr)
                               ? std::string(record.pw_name)
                               : std::string();
        (void)memset_s(buffer.data(), buffer.size(), 0, buffer.size());
        return name;
    }
}

static void WriteLine(int fd, const std::string& text)
{
    ssize_t n;
    do {
        n = write(fd, text.data(), text.size());
    } while (n == -1 && errno == EINTR);
    if (n == -1) {
        PrintDiagnostic("LogSelf: Write log default file failed.");
    }
}

// Returns a copy, so the caller needs no lock afterwards.
std::string GetLogSelfFile()
{
    std::lock_guard<std::mutex> lock(g_logSelfFileMutex);
    return g_logSelfFile;
}

void SetLogSelfFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_logSelfFileMutex);
    g_logSelfFile = path;
}

// Must not call LogSelf: a failing LogSelf ends up here, and the two could call each other without
// end.
void PrintDiagnostic(const std::string& text)
{
    std::string line = text + "\n";
    ssize_t n;
    do {
        n = write(STDERR_FILENO, line.data(), line.size());
    } while (n == -1 && errno == EINTR);
}

}  // namespace Logging

void LogOutput::LogSelf(const char* format, ...)
{
    std::string path = Logging::GetLogSelfFile();
    if (path.empty() || format == nullptr) {
        return;
    }
    char buffer[Logging::kSelfLineMax];
    (void)memset_s(buffer, sizeof buffer, 0, sizeof buffer);
    va_list args;
    va_start(args, format);
    int n = vsprintf_s(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) {
        return;
    }
    std::string line(buffer, static_cast<std::size_t>(n));
    if (line.empty() || line.back() != '\n') {
        line += '\n';
    }

    const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
    bool created = false;
    // O_EXCL makes this open succeed only for the call that creates the file, so an existing
    // file's mode is left alone. O_CREAT in the second open covers a file removed in between.
    int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, Logging::kSelfLogMode);
    if (fd >= 0) {
        created = true;
    } else if (errno == EEXIST) {
        fd = open(path.c_str(), flags | O_CREAT, Logging::kSelfLogMode);
    }
    if (fd < 0) {
        Logging::PrintDiagnostic("LogSelf: Open log default file failed! logFile: " + path);
        return;
    }
    // For the service user the new file's mode must not depend on the umask.
    if (created && Logging::RealUserName() == Logging::kServiceUser) {
        (void)fchmod(fd, Logging::kSelfLogMode);
    }
    Logging::WriteLine(fd, line);
    close(fd);
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "FileRead.h"
#include "SelfLog.h"
#include "log/LogHandlerRecorder.h"

namespace {

bool WriteWholeFile(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Writes the text into a new file beside the original and renames it over
// the original, with the original's mode (and owner, where permitted). The
// original stays as it was when any step fails.
int ReplaceFile(const std::string& path, const std::string& text, const struct stat& original)
{
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    bool ok = WriteWholeFile(fd, text) && fchmod(fd, original.st_mode & 07777) == 0;
    if (ok && (original.st_uid != geteuid() || original.st_gid != getegid())) {
        (void)fchown(fd, original.st_uid, original.st_gid);
    }
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (!ok || rename(name.data(), path.c_str()) != 0) {
        (void)unlink(name.data());
        return -1;
    }
    return 0;
}

// Serialised before the file is touched: a value that cannot be written
// (text that is not UTF-8) leaves the file as it was.
int WriteDocument(const std::string& cfgPath, const nlohmann::json& document, const struct stat& st)
{
    std::string output;
    try {
        output = document.dump(4) + "\n";
    } catch (const nlohmann::json::exception& e) {
        Logging::PrintDiagnostic("SetCfgLogInfo: Json value cannot be written! cfg: " + cfgPath + ". " + e.what());
        return -1;
    }
    if (ReplaceFile(cfgPath, output, st) != 0) {
        Logging::PrintDiagnostic("SetCfgLogInfo: Output json file failed! cfg: " + cfgPath);
        return -1;
    }
    return 0;
}

}  // namespace

int LogHandlerRecorder::SetCfgLogInfo(const std::string& cfgPath, const std::string& key,
                                      const std::string& value)
{
    std::lock_guard<std::mutex> lock(cfgLockMutex);
    struct stat st {};
    if (stat(cfgPath.c_str(), &st) != 0) {
        Logging::PrintDiagnostic("SetCfgLogInfo: cfg file is not existed! cfg: " + cfgPath);
        return -1;
    }
    // One write lock from reading to the rename: no other edit, and no line
    // of a handler of this file, comes in between.
    if (LockWriteCfgFileCurrent(cfgPath) != 0) {
        Logging::PrintDiagnostic("SetCfgLogInfo: LockWriteCfgFile failed!");
        return -1;
    }
    int result = -1;
    std::string text;
    nlohmann::json document;
    if (!Logging::ReadWholeFile(lockCfgFd, text) || fstat(lockCfgFd, &st) != 0) {
        Logging::PrintDiagnostic("SetCfgLogInfo: Read config file failed! cfg: " + cfgPath);
    } else {
        try {
            // The first JSON value of the file.
            std::istringstream input(text);
            input >> document;
            if (document.is_null()) {
                document = nlohmann::json::object();
            }
            if (!document.is_object()) {
                Logging::PrintDiagnostic("SetCfgLogInfo: Json value is not an object! cfg: " + cfgPath);
            } else {
                document[key] = value;
                result = WriteDocument(cfgPath, document, st);
            }
        } catch (const nlohmann::json::exception& e) {
            Logging::PrintDiagnostic(std::string("SetCfgLogInfo: Json parse exception: ") + e.what());
        }
    }
    UnlockCfgFile();
    DestoryCfgLogLock();
    return result;
}

/*
 * Opens, locks and releases a configuration file through one shared descriptor, lockCfgFd, where
 * -1 means none is open. LockWriteCfgFileCurrent combines these steps for an edit; its caller
 * SetCfgLogInfo holds cfgLockMutex throughout and afterwards unlocks and then closes.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "FileLock.h"
#include "log/LogHandlerRecorder.h"
#include "log/LogOutput.h"

void LogHandlerRecorder::InitCfgLockFile(const std::string& cfgPath)
{
    // Overwriting a descriptor that is still open would leak it.
    DestoryCfgLogLock();
    // Without O_CREAT a missing file is an error and is not created. Opened for writing as well,
    // which a write lock needs.
    const int fd = open(cfgPath.c_str(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogOutput::LogSelf("InitCfgLockFile: Set lock file failed! cfgFile: %s", cfgPath.c_str());
        return;
    }
    lockCfgFd = fd;
}

int LogHandlerRecorder::LockReadCfgFile() const
{
    if (lockCfgFd != -1 && (Logging::LockWholeFile(lockCfgFd, F_RDLCK) == 0 || errno == EAGAIN)) {
        return 0;
    }
    LogOutput::LogSelf("LockReadFile: lock read file failed! lockFd: %d", lockCfgFd);
    return -1;
}

int LogHandlerRecorder::LockWriteCfgFile() const
{
    if (lockCfgFd != -1 && (Logging::LockWholeFile(lockCfgFd, F_WRLCK) == 0 || errno == EAGAIN)) {
        return 0;
    }
    LogOutput::LogSelf("LockWriteCfgFile: lock write file failed! lockCfgFd: %d", lockCfgFd);
    return -1;
}

void LogHandlerRecorder::UnlockCfgFile() const
{
    if (lockCfgFd != -1) {
        Logging::UnlockWholeFile(lockCfgFd);
    }
}

void LogHandlerRecorder::DestoryCfgLogLock()
{
    if (lockCfgFd != -1) {
        close(lockCfgFd);
        lockCfgFd = -1;
    }
}

// The write lock on the file that carries the name now: a concurrent edit
// may have replaced the file while this one waited.
int LogHandlerRecorder::LockWriteCfgFileCurrent(const std::string& cfgPath)
{
    // Each round that finds the file replaced means another edit finished.
    for (;;) {
        // Opened again by name in each round, because the old descriptor stays with the file that
        // was replaced.
        InitCfgLockFile(cfgPath);
        if (lockCfgFd == -1) {
            return -1;
        }
        if (LockWriteCfgFile() != 0) {
            DestoryCfgLogLock();
            return -1;
        }
        if (!Logging::FileWasReplaced(lockCfgFd)) {
            return 0;
        }
        UnlockCfgFile();
        DestoryCfgLogLock();
    }
}

/*
 * Turns a log file into a bzip2 backup beside it and then removes the source. CompressFile opens
 * the source and a new temporary file, and CompressOpt streams one into the other. The backup is
 * renamed to its final name only after the output has been closed without error, and the source is
 * unlinked last. A failure before that point removes the temporary file, if one was made, and
 * leaves the source in place.
 */
#include <bzlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "FileRename.h"
#include "LogTestHooks.h"
#include "log/LogCfgInfo.h"
#include "log/LogOutput.h"

namespace {

constexpr int kBlockSize = 7;  // 700 000 bytes
constexpr int kVerbosity = 0;
// 0 selects the bzip2 library's default work factor.
constexpr int kWorkFactor = 0;
constexpr std::size_t kChunkSize = 1024;
constexpr int kTempNameTries = 100;

std::atomic<bool> g_failCompressionForTest{false};

// The 1 abandons the stream without finishing it. A separate error variable keeps the caller's
// bzError for its message. The library accepts a null stream here, as after a failed open.
void CloseAfterError(BZFILE* stream)
{
    int ignored = BZ_OK;
    BZ2_bzWriteClose(&ignored, stream, 1, nullptr, nullptr);
}

}  // namespace

namespace Logging {
void SetCompressionFailureForTest(bool fail)
{
    g_failCompressionForTest.store(fail);
}
}  // namespace Logging

// The caller keeps ownership of both the file and the descriptor: closing the bzip2 stream does
// not close the FILE under it.
int LogOutput::CompressOpt(FILE* output, int inputFd)
{
    int bzError = BZ_OK;
    BZFILE* stream = BZ2_bzWriteOpen(&bzError, output, kBlockSize, kVerbosity, kWorkFactor);
    if (bzError != BZ_OK) {
        CloseAfterError(stream);
        LogSelf("CompressFile: BZ2_bzWriteOpen failed! bzError: %d", bzError);
        return -1;
    }
    char chunk[kChunkSize];
    for (;;) {
        const ssize_t got = read(inputFd, chunk, sizeof chunk);
        // A read interrupted by a signal has consumed nothing and is repeated.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // A backup short of part of the log would be passed off as whole.
            const int err = errno;
            // errno was saved first because the clean-up can change it.
            CloseAfterError(stream);
            LogSelf("CompressFile: Src file read failed! errno: %d", err);
            return -1;
        }
        if (got == 0) {
            break;
        }
        BZ2_bzWrite(&bzError, stream, chunk, static_cast<int>(got));
        // The test switch overrides the result after a real write, so the ordinary error route
        // runs.
        if (g_failCompressionForTest.load()) {
            bzError = BZ_IO_ERROR;
        }
        if (bzError != BZ_OK) {
            CloseAfterError(stream);
            LogSelf("CompressFile: BZ2_bzWrite failed! bzError: %d", bzError);
            return -1;
        }
    }
    // The 0 finishes the stream: the last block and the trailer are written here, so an error can
    // first appear at this point. An empty source also passes through here and gives a valid empty
    // stream.
    BZ2_bzWriteClose(&bzError, stream, 0, nullptr, nullptr);
    if (bzError != BZ_OK) {
        LogSelf("CompressFile: BZ2_bzWriteClose failed! bzError: %d", bzError);
        return -1;
    }
    return 0;
}

int LogOutput::CompressFile(const std::string& file)
{
    const std::string resolved = LogCfgInfo::ConvertAbsPath(file);
    if (resolved.empty()) {
        LogSelf("Canonical file path failed: %s", file.c_str());
        return -1;
    }
    const int input = open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (input < 0) {
        LogSelf("CompressFile: Src file open failed! srcFile: %s", file.c_str());
        return -1;
    }

    // Compress under a temporary name, created exclusively; the backup gets
    // its final name only once it is complete.
    const std::string compressName = resolved + ".bz2";
    std::string tempName;
    int outputFd = -1;
    // For "run.log" the names tried are "run.log.bz2.tmp", then ".tmp1" to ".tmp99". O_EXCL makes
    // open fail on an existing file instead of reusing it, and only that failure leads to another
    // try.
    for (int attempt = 0; attempt < kTempNameTries && outputFd < 0; ++attempt) {
        tempName = compressName + ".tmp" + (attempt == 0 ? std::string() : std::to_string(attempt));
        outputFd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
        if (outputFd < 0 && errno != EEXIST) {
            break;
        }
    }
    FILE* output = outputFd >= 0 ? fdopen(outputFd, "wb") : nullptr;
    if (output == nullptr) {
        // When fdopen fails it leaves the descriptor open, so it is closed here.
        if (outputFd >= 0) {
            close(outputFd);
            (void)unlink(tempName.c_str());
        }
        close(input);
        LogSelf("CompressFile: Compress file open failed! compressName: %s", compressName.c_str());
        return -1;
    }

    int result = CompressOpt(output, input);
    // fclose stands first in the condition so that it runs after a failed compression too. It
    // flushes the stdio buffer and can fail although CompressOpt succeeded.
    if (fclose(output) != 0 && result == 0) {
        LogSelf("CompressFile: Compress file write failed! compressName: %s", tempName.c_str());
        result = -1;
    }
    close(input);
    if (result != 0) {
        (void)unlink(tempName.c_str());
        return -1;
    }
    if (Logging::RenameNoReplace(tempName, compressName) != 0) {
        LogSelf("CompressFile: Compress file rename failed! compressName: %s, errno=%d",
                compressName.c_str(), errno);
        (void)unlink(tempName.c_str());
        return -1;
    }
    (void)unlink(file.c_str());
    return 0;
}

/*
 * file: the operator and name, writing, appending and reading.
 */
#include "eval/file_function.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_stat_cache.h"
#include "base/make_exception.h"
#include "base/make_logger.h"
#include "base/path_text.h"
#include "base/text.h"
#include "base/write_all.h"
#include "eval/make_context.h"

namespace recipe_loom {

namespace {

// A mistake in the call ends the run with make's message; the log keeps
// the warning.
[[noreturn]] void fail_call(const MakeContext& context, const char* warning_format, const std::string& detail,
                            const std::string& failure)
{
    if (detail.empty()) {
        MAKE_LOG_WARNING("%s", warning_format);
    } else {
        MAKE_LOG_WARNING("%s%s", warning_format, detail.c_str());
    }
    // This call has to end by throwing: the function is declared [[noreturn]], and process relies
    // on that to go on only with a valid operator and name.
    context.fail_at_current_place(failure);
}

// A file that is missing (or sits in a missing folder) only gives no value;
// any other reason it cannot be opened ends the run.
void report_open_failure(const std::string& path, int error)
{
    // Returning here leaves the caller without a descriptor, so both callers return at once and
    // add nothing to out. When writing, O_CREAT makes a missing file, so ENOENT then points to the
    // path leading to it.
    if (error == ENOENT || error == ENOTDIR) {
        MAKE_LOG_WARNING("Failed to found file:%s. Except:%s.", path.c_str(), std::strerror(error));
        return;
    }
    throw MakeError("file: cannot open " + path + ": " + std::strerror(error));
}

}  // namespace

void FuncFile::process(std::string& out)
{
    std::string_view spec = argument(0);
    std::size_t i = 0;
    std::string op;
    while (i < spec.size() && is_blank(spec[i])) {
        ++i;
    }
    // Blanks are skipped between operator characters as well as after them: "> > log" gives the
    // operator ">>" and the name "log". A mix such as "<>" is collected whole and then matches no
    // operator below.
    while (i < spec.size() && (spec[i] == '<' || spec[i] == '>' || is_blank(spec[i]))) {
        if (!is_blank(spec[i])) {
            op += spec[i];
        }
        ++i;
    }
    std::string file_name(trim_right(spec.substr(i)));
    if (op != kFileAppend && op != kFileWrite && op != kFileRead) {
        fail_call(make_context, "Invalid file operation:", std::string(spec),
                  "file: invalid file operation: " + std::string(spec));
    }
    if (file_name.empty()) {
        fail_call(make_context, "Missing filename", std::string(), "file: missing filename");
    }
    std::string path = join_path(make_context.work_dir(), file_name);
    if (op == kFileRead) {
        // Checked before the file is opened, so a call with extra arguments fails the same way
        // whether or not the file exists.
        if (arguments.size() > 1) {
            fail_call(make_context, "Too many arguments:", joined_arguments(1), "file: too many arguments");
        }
        read_file(path, out);
        return;
    }
    write_file(path, op == kFileAppend);
}

void FuncFile::write_file(const std::string& path, bool append)
{
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    int fd = open_path(path, flags, 0666);
    if (fd < 0) {
        report_open_failure(path, errno);
        return;
    }
    std::string text = joined_arguments(1);
    text += '\n';
    bool written = write_all(fd, text.data(), text.size());
    // Kept before close, which may replace errno with its own reason.
    int error = errno;
    // Closed even after a failed write, so the descriptor does not leak. The result counts too,
    // since some file systems report a failed write only at close.
    bool closed = ::close(fd) == 0;
    // Comes before the failure check, so a file that was truncated or partly written before the
    // error is covered as well.
    forget_file_stats();
    if (!written || !closed) {
        throw MakeError("file: cannot write " + path + ": " + std::strerror(written ? errno : error));
    }
}

void FuncFile::read_file(const std::string& path, std::string& out)
{
    int fd = open_path(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report_open_failure(path, errno);
        return;
    }
    char buffer[65536];
    while (true) {
        // Each piece is appended to out as it arrives, so text already in out stays in front and a
        // file larger than the buffer takes several rounds.
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // A signal can interrupt the read before any data arrives; that is no failure of the file,
        // so the read is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Reached at the end of the file (n is 0) and on a real error (n below 0). Both close the
        // descriptor once, and errno is saved first because close may change it.
        int error = errno;
        ::close(fd);
        if (n < 0) {
            throw MakeError("file: cannot read " + path + ": " + std::strerror(error));
        }
        return;
    }
}

}  // namespace recipe_loom

/*
 * Reading a makefile once and serving its physical lines.
 */
#include "base/file_content_provider.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/make_exception.h"
#include "base/path_text.h"

namespace recipe_loom {

namespace {

// Loads a makefile whole into memory under a size cap, then serves it line by line from a cursor,
// next_. The descriptor wrapper closes the file on every way out of the read, thrown errors
// included. Both providers cut at "\n", but only the file one puts it back on the line.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void fail(const std::string& path, int error)
{
    throw MakeError("cannot read makefile " + path + ": " + std::strerror(error));
}

}  // namespace

std::string read_makefile_text(const std::string& path)
{
    FileDescriptor fd(open_path(path, O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        fail(path, errno);
    }
    // Read into the text itself, in steps that grow with it; a file whose
    // size is known is read in one step.
    struct stat st;
    // The extra byte leaves room to spare: a 100-byte file asks for 101, gets 100, and the next
    // read returns 0.
    std::size_t step = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
                           ? static_cast<std::size_t>(st.st_size) + 1
                           : 4096;
    std::string text;
    while (true) {
        std::size_t used = text.size();
        // One byte past the limit may be read, so a file of exactly the limit passes and a longer
        // one is noticed. The step stays at least 1, so a count of 0 can only mean end of file.
        if (used + step > kMaxMakefileBytes + 1) {
            step = kMaxMakefileBytes + 1 - used;
        }
        text.resize(used + step);
        ssize_t n = ::read(fd.get(), text.data() + used, step);
        if (n < 0) {
            text.resize(used);
            if (errno == EINTR) {
                continue;
            }
            fail(path, errno);
        }
        text.resize(used + static_cast<std::size_t>(n));
        if (n == 0) {
            return text;
        }
        if (text.size() > kMaxMakefileBytes) {
            throw MakeError("makefile " + path + " is larger than 1 GiB");
        }
        step = std::max<std::size_t>(4096, text.size());
    }
}

// file_name_ is declared before text_, so it is already set when the read uses it.
FileContentProvider::FileContentProvider(std::string file_name)
    : file_name_(std::move(file_name)), text_(read_makefile_text(file_name_))
{
}

FileContentProvider::FileContentProvider(std::string file_name, std::string text)
    : file_name_(std::move(file_name)), text_(std::move(text))
{
}

std::optional<std::string> FileContentProvider::get_next_line()
{
    if (next_ >= text_.size()) {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(text_).substr(next_);
    std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) {
        next_ = text_.size();
        return std::string(rest);
    }
    next_ += end + 1;
    // "a\r\nb" gives "a\n", then "b"; a "\r" without "\n" after it stays.
    std::string line(rest.substr(0, end > 0 && rest[end - 1] == '\r' ? end - 1 : end));
    line += '\n';
    return line;
}

// With the text empty and the cursor at 0, later calls return none.
void FileContentProvider::close()
{
    text_.clear();
    text_.shrink_to_fit();
    next_ = 0;
}

StringContentProvider::StringContentProvider(std::string text, std::string name)
    : text_(std::move(text)), name_(std::move(name))
{
}

std::optional<std::string> StringContentProvider::get_next_line()
{
    if (done_) {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(text_).substr(next_);
    std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) {
        // The cursor stays put here, so without this flag an unended last piece would be served
        // again and again.
        done_ = true;
        if (rest.empty()) {
            return std::nullopt;
        }
        return std::string(rest);
    }
    next_ += end + 1;
    return std::string(rest.substr(0, end));
}

}  // namespace recipe_loom

#include "input/FileInputBuffer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Closes the descriptor on every way out of ReadFileData.
class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int fd_;
};

// A carriage return that no line feed follows ends its line, as in the
// files of old Mac systems and as gcc reads them: it becomes a line feed.
// A carriage return before a line feed stays; the readers pass it over.
void EndLinesAtCarriageReturns(std::vector<unsigned char>& bytes)
{
    for (unsigned char* c = bytes.data(); c != nullptr;) {
        const std::size_t left = static_cast<std::size_t>(bytes.data() + bytes.size() - c);
        c = static_cast<unsigned char*>(std::memchr(c, '\r', left));
        if (c == nullptr) {
            return;
        }
        if (c + 1 == bytes.data() + bytes.size() || c[1] != '\n') {
            *c = '\n';
        }
        ++c;
    }
}
}  // namespace

const FileInputBuffer::Bytes& FileInputBuffer::EmptyBytes()
{
    static const Bytes empty = std::make_shared<const std::vector<unsigned char>>();
    return empty;
}

void FileInputBuffer::SetOriginData(const std::vector<unsigned char>& data)
{
    originData = std::make_shared<const std::vector<unsigned char>>(data);
}

void FileInputBuffer::SetOriginBytes(Bytes bytes)
{
    originData = bytes != nullptr ? std::move(bytes) : EmptyBytes();
}

void FileInputBuffer::GetOriginData(std::vector<unsigned char>& out) const
{
    out.insert(out.end(), originData->begin(), originData->end());
}

void FileInputBuffer::GetOriginData(std::queue<unsigned char>& out) const
{
    for (unsigned char c : *originData) {
        out.push(c);
    }
}

void FileInputBuffer::GetOriginData(std::deque<unsigned char>& out) const
{
    out.insert(out.end(), originData->begin(), originData->end());
}

bool FileInputBuffer::IsRead() const
{
    return fileInputBufferStatus == Divuvazov::FILE_READ || fileInputBufferStatus == Divuvazov::FILE_READ_ONCE;
}

bool FileInputBuffer::ReadFileData()
{
    if (IsRead()) {
        return true;
    }
    // O_NONBLOCK keeps a FIFO from blocking the open; such a file is refused
    // below anyway, and the flag does nothing to regular files.
    int fd = fileName.empty() ? -1 : open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    FdCloser closer(fd);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fileInputBufferStatus = Divuvazov::FILE_OPEN_FAILED;
        return false;
    }

    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    unsigned char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fileInputBufferStatus = Divuvazov::FILE_READ_FAILED;
            return false;
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // A UTF-8 byte-order mark, which editors of other systems write at the
    // start of a file, is no text of it (as with gcc).
    const std::size_t skip =
        bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(skip));
    EndLinesAtCarriageReturns(bytes);
    if (!originData->empty()) {
        bytes.insert(bytes.begin(), originData->begin(), originData->end());
    }
    originData = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
    fileInputBufferStatus = Divuvazov::FILE_READ;
    return true;
}

void FileInputBuffer::ClearFileBuffer()
{
    originData = EmptyBytes();
}

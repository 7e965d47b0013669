/*
 * One file the preprocessor reads, held once in memory by the file table:
 * its name, the include-guard macro found for it, its read status and its
 * bytes as read (without a UTF-8 byte-order mark, and with a carriage return
 * that ends a line alone made a line feed).
 */
#ifndef DIVUVAZOV_FILEINPUTBUFFER_H
#define DIVUVAZOV_FILEINPUTBUFFER_H

#include <cstdint>
#include <deque>
#include <memory>
#include <queue>
#include <string>
#include <vector>

namespace Divuvazov {
// Read status of a file record.
constexpr std::uint32_t FILE_NOT_READ = 0;
constexpr std::uint32_t FILE_OPEN_FAILED = 1;   // missing, not a regular file, or no access
constexpr std::uint32_t FILE_READ_FAILED = 2;   // opened, but reading failed
constexpr std::uint32_t FILE_READ = 4;          // the data holds the file's bytes
constexpr std::uint32_t FILE_READ_ONCE = 8;     // read, and never to be included again
}  // namespace Divuvazov

class FileInputBuffer {
public:
    FileInputBuffer() = default;
    explicit FileInputBuffer(std::uint32_t status) : fileInputBufferStatus(status) {}

    void SetFileName(const std::string& name) { fileName = name; }
    const std::string& GetFileName() const { return fileName; }

    void SetIncludeSentry(const std::string& sentry) { includeSentry = sentry; }
    const std::string& GetIncludeSentry() const { return includeSentry; }

    void SetFileInputBufferStatus(std::uint32_t status) { fileInputBufferStatus = status; }
    std::uint32_t GetFileInputBufferStatus() const { return fileInputBufferStatus; }

    void SetOriginData(const std::vector<unsigned char>& data);
    // The bytes themselves, shared with the input layers that read them
    // (never null; empty before the file is read).
    using Bytes = std::shared_ptr<const std::vector<unsigned char>>;
    const Bytes& OriginBytes() const { return originData; }
    void SetOriginBytes(Bytes bytes);
    // Append the data to the given container.
    void GetOriginData(std::vector<unsigned char>& out) const;
    void GetOriginData(std::queue<unsigned char>& out) const;
    void GetOriginData(std::deque<unsigned char>& out) const;

    // Whether the file's bytes are there (status 4 or 8).
    bool IsRead() const;
    // Reads the whole file named by the record unless it is already read.
    // Only a regular file is read; anything else counts as not openable.
    bool ReadFileData();
    void ClearFileBuffer();

private:
    std::string fileName;
    std::string includeSentry;
    std::uint32_t fileInputBufferStatus = Divuvazov::FILE_NOT_READ;
    Bytes originData = EmptyBytes();

    static const Bytes& EmptyBytes();
};

#endif /* DIVUVAZOV_FILEINPUTBUFFER_H */

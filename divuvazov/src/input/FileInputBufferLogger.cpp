/*
 * Maps paths to file records and resolves include names to them. For a relative name, the reading
 * search joins it to a folder, reads the file under that built path and hands out the record kept
 * under the canonical path, so different spellings of one file meet in one record. Failed tries
 * leave records in the table as well. The const search goes through the folders in the same order
 * but answers with a path and leaves the table alone.
 */
#include "input/FileInputBufferLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Divuvazov.h"

namespace {
// A file that an include line could read: a regular file, open for reading.
bool IsReadableFile(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the fstat below then
    // turns away whatever is not a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
}
}  // namespace

FileInputBuffer* FileInputBufferLogger::FindFileInputBuffer(const std::string& path)
{
    auto it = files.find(path);
    return it == files.end() ? nullptr : &it->second;
}

void FileInputBufferLogger::AddFileInputBuffer(const std::string& path, const FileInputBuffer& buffer)
{
    files.emplace(path, buffer);
}

FileInputBuffer* FileInputBufferLogger::CreateFileInputBuffer(const std::string& path)
{
    FileInputBuffer buffer(Divuvazov::FILE_NOT_READ);
    buffer.SetFileName(path);
    // emplace keeps a record already stored under path, so the call then returns that older record
    // and the new one is dropped.
    auto result = files.emplace(path, std::move(buffer));
    return &result.first->second;
}

FileInputBuffer* FileInputBufferLogger::AcquireFileInputBuffer(const std::string& path)
{
    FileInputBuffer* buffer = FindFileInputBuffer(path);
    return buffer != nullptr ? buffer : CreateFileInputBuffer(path);
}

FileInputBuffer* FileInputBufferLogger::SearchSourceFile(const std::string& path)
{
    return AcquireFileInputBuffer(path);
}

FileInputBuffer* FileInputBufferLogger::SearchIncludeFile(const std::string& name, int& index,
                                                          const std::vector<std::string>& folders,
                                                          const std::string& curDir, std::string* builtPath)
{
    if (!name.empty() && name[0] == '/') {
        // An absolute name skips the folders and the canonical step: the record is the one keyed
        // by the name as written, and index stays unchanged. builtPath is set even when the read
        // then fails.
        FileInputBuffer* buffer = AcquireFileInputBuffer(name);
        if (builtPath != nullptr) {
            *builtPath = name;
        }
        return buffer->ReadFileData() ? buffer : nullptr;
    }

    FileInputBuffer* buffer = nullptr;
    // A hit in curDir also leaves index as the caller passed it.
    if (!curDir.empty() && TraversalPath(name, curDir, buffer, builtPath)) {
        return buffer;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= folders.size()) {
        return nullptr;
    }
    // With index 2 and five folders, positions 2, 3 and 4 are tried; a hit in folders[3] stores 3.
    for (std::size_t i = static_cast<std::size_t>(index); i < folders.size(); ++i) {
        if (TraversalPath(name, folders[i], buffer, builtPath)) {
            index = static_cast<int>(i);
            return buffer;
        }
    }
    return nullptr;
}

bool FileInputBufferLogger::IncludeFileExists(const std::string& name, int& index,
                                              const std::vector<std::string>& folders,
                                              const std::string& curDir) const
{
    return !FindIncludeFilePath(name, index, folders, curDir).empty();
}

std::string FileInputBufferLogger::FindIncludeFilePath(const std::string& name, int& index,
                                                       const std::vector<std::string>& folders,
                                                       const std::string& curDir) const
{
    // A record already read settles the question without touching the disk; otherwise the lookup
    // cache is asked first, so that a file is opened only where the name may exist.
    auto exists = [this](const std::string& path) {
        auto known = files.find(path);
        return (known != files.end() && known->second.IsRead()) || (lookups.MayExist(path) && IsReadableFile(path));
    };
    // back() needs a non-empty folder, which both callers below test for. "/a" and "b.h" give
    // "/a/b.h", and so does "/a/".
    auto inFolder = [](const std::string& folder, const std::string& file) {
        return folder.back() == '/' ? folder + file : folder + "/" + file;
    };
    if (!name.empty() && name[0] == '/') {
        return exists(name) ? name : std::string();
    }
    if (!curDir.empty()) {
        std::string path = inFolder(curDir, name);
        if (exists(path)) {
            return path;
        }
    }
    if (index < 0) {
        return std::string();
    }
    for (std::size_t i = static_cast<std::size_t>(index); i < folders.size(); ++i) {
        if (folders[i].empty()) {
            continue;
        }
        std::string path = inFolder(folders[i], name);
        if (exists(path)) {
            index = static_cast<int>(i);
            return path;
        }
    }
    return std::string();
}

bool FileInputBufferLogger::TraversalPath(const std::string& name, const std::string& folder,
                                          FileInputBuffer*& buffer, std::string* builtPath)
{
    buffer = nullptr;
    // An empty folder names no place to look in; joining it would make the
    // name absolute at the root.
    if (folder.empty()) {
        return false;
    }
    std::string path = folder;
    if (path.back() != '/') {
        path += '/';
    }
    path += name;

    // The record is made before the file is known to exist. IsRead is tested ahead of the cache,
    // so a file read earlier is found again without a new lookup.
    FileInputBuffer* built = AcquireFileInputBuffer(path);
    if (!built->IsRead() && !lookups.MayExist(path)) {
        // Missing, as the failed open would have found.
        built->SetFileInputBufferStatus(Divuvazov::FILE_OPEN_FAILED);
        return false;
    }
    if (!built->ReadFileData()) {
        return false;
    }
    std::string canonical;
    lookups.Canonical(canonical, path);
    // Without a canonical path there is no key for the shared record, so the try counts as a miss
    // although the file was read.
    if (canonical.empty()) {
        return false;
    }
    buffer = GetActualFile(canonical, path, built);
    if (builtPath != nullptr) {
        *builtPath = path;
    }
    return true;
}

FileInputBuffer* FileInputBufferLogger::GetActualFile(const std::string& canonicalPath,
                                                      const std::string& builtPath,
                                                      FileInputBuffer* builtBuffer)
{
    if (canonicalPath == builtPath) {
        return builtBuffer;
    }
    // The two paths differ when the built one passes through a link or a "..", for example. If the
    // canonical record was read before, it keeps its own data and guard.
    FileInputBuffer* actual = AcquireFileInputBuffer(canonicalPath);
    if (actual->IsRead()) {
        return actual;
    }
    // Guard, bytes and status come from the record just read, so the file need not be read again
    // under its second key.
    actual->SetIncludeSentry(builtBuffer->GetIncludeSentry());
    actual->SetOriginBytes(builtBuffer->OriginBytes());
    actual->SetFileInputBufferStatus(builtBuffer->GetFileInputBufferStatus());
    return actual;
}

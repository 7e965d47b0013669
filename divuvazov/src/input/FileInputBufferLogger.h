/*
 * The file table of one scheduler: every file read, keyed by the path under
 * which it was looked up, and the search of an include file along a list of
 * folders. Records are never removed, so pointers handed out stay valid as
 * long as the table.
 */
#ifndef DIVUVAZOV_FILEINPUTBUFFERLOGGER_H
#define DIVUVAZOV_FILEINPUTBUFFERLOGGER_H

#include <map>
#include <string>
#include <vector>

#include "base/PathLookupCache.h"
#include "input/FileInputBuffer.h"

class FileInputBufferLogger {
public:
    using FileTable = std::map<std::string, FileInputBuffer>;

    FileTable& GetFileInputBufferTable() { return files; }
    const FileTable& GetFileInputBufferTable() const { return files; }

    FileInputBuffer* FindFileInputBuffer(const std::string& path);
    // Inserts a copy under path; an existing record is kept unchanged.
    void AddFileInputBuffer(const std::string& path, const FileInputBuffer& buffer);
    // A new empty record named by path (status 0), stored and returned.
    FileInputBuffer* CreateFileInputBuffer(const std::string& path);
    FileInputBuffer* AcquireFileInputBuffer(const std::string& path);
    // The source file, whose path is already absolute.
    FileInputBuffer* SearchSourceFile(const std::string& path);

    // Looks name up: an absolute name as it stands; otherwise curDir first
    // (when given), then folders[index...]. A hit in the list stores its
    // position in index. The record returned is read; null when nothing fits.
    // builtPath, when given, becomes the path as built from the folder and
    // the name, before it is made canonical.
    FileInputBuffer* SearchIncludeFile(const std::string& name, int& index,
                                       const std::vector<std::string>& folders,
                                       const std::string& curDir, std::string* builtPath = nullptr);
    // Whether SearchIncludeFile would find name, without reading a file or
    // adding a record: a file counts when it is read already or is a
    // regular file that can be opened for reading. A hit in the list stores
    // its position in index.
    bool IncludeFileExists(const std::string& name, int& index, const std::vector<std::string>& folders,
                           const std::string& curDir) const;
    // The same, giving the path SearchIncludeFile would read (empty when
    // there is none).
    std::string FindIncludeFilePath(const std::string& name, int& index, const std::vector<std::string>& folders,
                                    const std::string& curDir) const;
    // Tries name in one folder; on a hit buffer is the canonical record and
    // builtPath (when given) the path tried.
    bool TraversalPath(const std::string& name, const std::string& folder, FileInputBuffer*& buffer,
                       std::string* builtPath = nullptr);
    // The record kept under the canonical path, sharing the data of the
    // record read under the path as built.
    FileInputBuffer* GetActualFile(const std::string& canonicalPath, const std::string& builtPath,
                                   FileInputBuffer* builtBuffer);

private:
    FileTable files;
    // The run's folder listings and canonical paths: a try in a folder that
    // lacks the name costs no open.
    mutable Divuvazov::PathLookupCache lookups;
};

#endif /* DIVUVAZOV_FILEINPUTBUFFERLOGGER_H */

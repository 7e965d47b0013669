/*
 * Where an input layer stands in the file it reads: the file record, its
 * kind (user file or system header), its names and three line counters:
 *   record line   - the last physical line read,
 *   line          - the physical line at which the current logical line
 *                   starts (what records and messages report),
 *   modified line - the line as renumbered by "#line"; counts along with the
 *                   record line.
 */
#ifndef DIVUVAZOV_FILEINPUTBUFFERLOCATION_H
#define DIVUVAZOV_FILEINPUTBUFFERLOCATION_H

#include <cstdint>
#include <string>

class FileInputBuffer;

namespace Divuvazov {
// Kind of an opened file; bit 0 of a location's buffer status is the
// system-header flag of a header found in a system folder, bit 1 that of a
// file that "#pragma GCC system_header" made a system header (it, or a file
// it included, holds the pragma): such a file is searched from as a user
// file.
enum FileBufferStatusType : std::uint32_t {
    FILE_BUFFER_USER = 0,
    FILE_BUFFER_SYSTEM = 1,
    FILE_BUFFER_SYSTEM_BY_PRAGMA = 2,
};
}  // namespace Divuvazov

class FileInputBufferLocation {
public:
    FileInputBuffer* GetFileBuffer() const { return fileBuffer; }
    void SetFileBuffer(FileInputBuffer* buffer) { fileBuffer = buffer; }

    std::uint32_t GetBufferStatus() const { return bufferStatus; }
    void SetBufferStatus(std::uint32_t status) { bufferStatus = status; }
    // A system header, found in a system folder or made one by its pragma.
    bool IsSysFile() const
    {
        return (bufferStatus & (Divuvazov::FILE_BUFFER_SYSTEM | Divuvazov::FILE_BUFFER_SYSTEM_BY_PRAGMA)) != 0;
    }
    // Found in a system folder: its include lines search from the system folders.
    bool IsFoundAsSysFile() const { return (bufferStatus & Divuvazov::FILE_BUFFER_SYSTEM) != 0; }

    const std::string& GetOriFileName() const { return fileName; }
    void SetOriFileName(const std::string& name) { fileName = name; }

    std::uint32_t GetOriLineNum() const { return lineNum; }
    std::uint32_t GetOriRecordLineNum() const { return recordLineNum; }
    void SetOriLineNum(std::uint32_t line) { recordLineNum = line; }
    void SetSlashLineNum(std::uint32_t line) { lineNum = line; }
    void IncLineNum()
    {
        ++recordLineNum;
        ++modifiedLineNum;
    }

    // The path as the include search built it: the folder the file was
    // found in, as spelled (a quoted include's folder is its includer's
    // built path less the last part), and the name as written, neither made
    // canonical ("sub/../other/b.h"). gcc names the file so in __FILE__
    // and its line markers, and its quoted includes start in its folder.
    const std::string& GetBuiltFileName() const { return builtFileName; }
    void SetBuiltFileName(const std::string& name) { builtFileName = name; }

    const std::string& GetModifiedFileName() const { return modifiedFileName; }
    void SetModifiedFileName(const std::string& name) { modifiedFileName = name; }
    std::uint32_t GetModifiedLineNum() const { return modifiedLineNum; }
    void SetModifiedLineNum(std::uint32_t line) { modifiedLineNum = line; }

    bool GetFirstPrint() const { return firstPrint; }
    void SetFirstPrint(bool flag) { firstPrint = flag; }

    // Forget the file, its names, counters and kind; the first-print flag stays.
    void ResetFileInputBufferLoc();

private:
    FileInputBuffer* fileBuffer = nullptr;  // not owned
    std::uint32_t recordLineNum = 0;
    std::uint32_t lineNum = 0;
    std::uint32_t bufferStatus = Divuvazov::FILE_BUFFER_USER;
    std::string fileName;
    std::uint32_t modifiedLineNum = 0;
    std::string modifiedFileName;
    std::string builtFileName;
    bool firstPrint = false;
};

#endif /* DIVUVAZOV_FILEINPUTBUFFERLOCATION_H */

/*
 * One input layer: a file being read line by line, or a text pushed in front
 * of the rest of the input (an expansion, a built-in's value, a character
 * handed back).
 *
 * A file layer reads the file's bytes where the file table holds them (a
 * shared view and the offset of the part not yet cut into lines) and keeps
 * the rest of the current logical line in its work queue; a text layer
 * keeps its unread text in the work queue. The work queue is a view and the
 * offset of its front: taking a byte only moves the offset. It views the
 * layer's own string, or bytes that stand elsewhere unchanged: a physical
 * line of the file that needs no joining or escaping, or an argument's text
 * in a parenthesis index.
 */
#ifndef DIVUVAZOV_SCANNERINPUTBUFFER_H
#define DIVUVAZOV_SCANNERINPUTBUFFER_H

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/BalancedTextIndex.h"
#include "input/FileInputBufferLocation.h"

class FileInputBuffer;
class FileInputBufferSmartLocNode;

namespace Divuvazov {
enum ScannerInputBufferType : std::uint32_t {
    SCANNER_TEXT_BUFFER = 0,
    SCANNER_FILE_BUFFER = 1,
    SCANNER_VARRY_BUFFER = 2,  // asked for by IsScannerVarryBuffer; no layer has it
};

// Bits of a layer's buffer mask.
constexpr std::uint64_t BUFFER_MACRO_EXPANDED = 0x1;  // holds the result of an expansion
constexpr std::uint64_t BUFFER_TOKENS_SCANNED = 0x2;  // the file has text no include guard covers
}  // namespace Divuvazov

class ScannerInputBuffer {
public:
    ScannerInputBuffer() = default;
    // The work queue's view points into the layer itself.
    ScannerInputBuffer(const ScannerInputBuffer&) = delete;
    ScannerInputBuffer& operator=(const ScannerInputBuffer&) = delete;

    // Work queue.
    bool QworkEmpty() const { return workPos == queue.size(); }
    unsigned char QworkFront() const { return QworkEmpty() ? 0 : static_cast<unsigned char>(queue[workPos]); }
    // The byte after the front one, or 0.
    unsigned char QworkSecond() const
    {
        return queue.size() - workPos >= 2 ? static_cast<unsigned char>(queue[workPos + 1]) : 0;
    }
    void QworkPopFront()
    {
        if (workPos < queue.size()) {
            ++workPos;
        }
    }
    // Drops up to count bytes.
    void QworkPopFront(unsigned int count) { workPos += std::min<std::size_t>(count, queue.size() - workPos); }
    // The queued bytes, from the front on; valid until the queue changes.
    std::string_view QworkView() const { return queue.substr(workPos); }
    void QworkPush(const std::string& text);
    void QworkPush(const std::vector<unsigned char>& text);
    void QworkPush(const char* text, std::size_t size);
    void QworkPush(unsigned char c);
    std::uint64_t GetQworkSize() const { return queue.size() - workPos; }
    // Moves the whole work queue to the end of out.
    void QworkMoveTo(std::vector<unsigned char>& out);
    // The whole work queue with the bytes already taken, and how many were
    // taken.
    std::string_view WorkText() const { return queue; }
    std::size_t WorkTaken() const { return workPos; }
    // The bytes the layer's own string has room for.
    std::size_t WorkCapacity() const { return work.capacity(); }

    // The parenthesis index of a text layer: byte k of the work queue is
    // byte base + k of the index's text. A text layer is filled once, so the
    // index holds as long as the layer does.
    const BalancedTextIndex* ParenIndex() const { return parenIndex.get(); }
    const std::shared_ptr<const BalancedTextIndex>& SharedParenIndex() const { return parenIndex; }
    std::size_t ParenIndexBase() const { return parenIndexBase; }
    void SetParenIndex(std::shared_ptr<const BalancedTextIndex> index, std::size_t base)
    {
        parenIndex = std::move(index);
        parenIndexBase = base;
        parenIndexTried = true;
    }
    // Whether an index was built or looked for already.
    bool ParenIndexTried() const { return parenIndexTried; }
    // Makes an empty layer read length bytes of the index's text from
    // offset on, where they stand: the layer is the text of an argument read
    // through the index.
    void QworkBorrow(std::shared_ptr<const BalancedTextIndex> index, std::size_t offset, std::size_t length);

    // Remainder queue and line cutting.
    bool RemanentEmpty() const { return source == nullptr || sourcePos >= source->size(); }
    // Cuts the next logical line off the remainder into the work queue,
    // advancing the location's counters.
    void ReadLine();
    // Moves count bytes of the remainder to the work queue as they are
    // (an empty queue views them where they stand).
    void ReadRestOfLine(unsigned int count);
    // Builds one logical line in the work queue: joins backslash-newline
    // continuations and escapes the source's own marker bytes.
    void ReadLineWithMacroPlaceHolder();

    // Makes the layer an empty text layer again, as a new one is; the work
    // queue's storage stays.
    void Recycle();

    // Makes this layer the file layer of file and reads its first line.
    // builtName: the path as the include search built it, when it is not
    // the record's name.
    void FileInputBufferAdd(FileInputBuffer* file, Divuvazov::FileBufferStatusType status, int pathIdx,
                            const std::string* builtName = nullptr);

    std::uint64_t GetBufferMask() const { return bufferMask; }
    void SetBufferMask(std::uint64_t mask) { bufferMask = mask; }
    bool IsMacroExpanded() const { return (bufferMask & Divuvazov::BUFFER_MACRO_EXPANDED) != 0; }
    bool IsTokensScanned() const { return (bufferMask & Divuvazov::BUFFER_TOKENS_SCANNED) != 0; }

    bool IsScannerFileBuffer() const { return bufferType == Divuvazov::SCANNER_FILE_BUFFER; }
    bool IsScannerVarryBuffer() const { return bufferType == Divuvazov::SCANNER_VARRY_BUFFER; }
    std::uint32_t GetBufferType() const { return bufferType; }
    void SetBufferType(std::uint32_t type) { bufferType = type; }

    std::uint32_t GetIfStackIdx() const { return ifStackIdx; }
    void SetIfStackIdx(std::uint32_t idx) { ifStackIdx = idx; }
    int GetFilePathIdx() const { return filePathIdx; }
    void SetFilePathIdx(int idx) { filePathIdx = idx; }

    FileInputBufferLocation& GetFileInputBufferLoction() { return location; }
    void SetFileInputBufferLocatioin(const FileInputBufferLocation& loc) { location = loc; }

    const std::shared_ptr<FileInputBufferSmartLocNode>& GetIncludeTraceList() const { return includeTraceNode; }
    void SetIncludeTraceList(std::shared_ptr<FileInputBufferSmartLocNode> node) { includeTraceNode = std::move(node); }

    // Appends the sentry to out / appends bytes to the sentry.
    void GetIncludeSentry(std::vector<unsigned char>& out) const;
    void SetIncludeSentry(const std::vector<unsigned char>& bytes);
    void SetIncludeSentry(const std::string& bytes);
    const std::string& IncludeSentry() const { return includeSentry; }
    bool IncludeSentryEmpty() const { return includeSentry.empty(); }

private:
    // Every member below starts as Recycle sets it again.
    std::uint64_t bufferMask = 0;
    std::shared_ptr<FileInputBufferSmartLocNode> includeTraceNode;
    std::uint32_t bufferType = Divuvazov::SCANNER_TEXT_BUFFER;
    FileInputBufferLocation location;
    // Makes room at the end of the work queue: forgets the bytes already
    // taken.
    void CompactWork();
    // Appends the file's bytes [begin, end) to work, the marker bytes escaped.
    void AppendEscaped(const unsigned char* begin, const unsigned char* end);

    // The work queue reads queue: the bytes of work, or borrowed bytes of
    // the parenthesis index's text (copied to work when more are pushed).
    std::string work;
    std::string_view queue;
    std::size_t workPos = 0;
    std::shared_ptr<const std::vector<unsigned char>> source;  // the file's bytes
    std::size_t sourcePos = 0;
    bool sourceHasMarkers = false;  // the file's bytes hold marker bytes
    std::string includeSentry;
    std::shared_ptr<const BalancedTextIndex> parenIndex;
    std::size_t parenIndexBase = 0;
    bool parenIndexTried = false;
    int filePathIdx = 0;
    std::uint32_t ifStackIdx = 0;
};

#endif /* DIVUVAZOV_SCANNERINPUTBUFFER_H */

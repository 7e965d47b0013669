#include "input/ScannerInputBuffer.h"

#include <algorithm>
#include <cstring>

#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "input/FileInputBuffer.h"

namespace {

// What may stand between a line-continuation backslash and its line feed:
// gcc still joins the lines then, with a warning, and so do we.
bool IsSpliceBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r';
}

// The engine's own marker bytes and the escape byte, which a file's text has
// escaped (DivuvazovMarkers.h).
bool IsMarker(unsigned char c)
{
    return c == Divuvazov::EXPANSION_SEPARATOR || c == Divuvazov::PLACEHOLDER || c == Divuvazov::NO_EXPAND_MARKER ||
           c == Divuvazov::SOURCE_MARKER_ESCAPE;
}

bool HasMarkers(const std::vector<unsigned char>& bytes)
{
    for (unsigned char marker : {Divuvazov::EXPANSION_SEPARATOR, Divuvazov::PLACEHOLDER, Divuvazov::NO_EXPAND_MARKER,
                                 Divuvazov::SOURCE_MARKER_ESCAPE}) {
        if (std::memchr(bytes.data(), marker, bytes.size()) != nullptr) {
            return true;
        }
    }
    return false;
}

// The position of the continuation backslash of a line whose line feed is
// at end (an index or iterator), or end itself when the line does not
// continue.
template <typename Iterator>
Iterator SpliceBackslash(Iterator begin, Iterator end)
{
    Iterator at = end;
    while (at != begin && IsSpliceBlank(*(at - 1))) {
        --at;
    }
    return at != begin && *(at - 1) == '\\' ? at - 1 : end;
}

}  // namespace

void ScannerInputBuffer::CompactWork()
{
    if (queue.data() != work.data()) {
        // Viewed bytes not yet taken become owned before more are added.
        work.assign(queue.substr(workPos));
        workPos = 0;
        queue = work;
    }
    if (workPos == work.size()) {
        work.clear();
        workPos = 0;
    } else if (workPos > 4096 && workPos * 2 > work.size()) {
        work.erase(0, workPos);
        workPos = 0;
    }
    // The positions moved: the index no longer fits.
    parenIndex.reset();
}

void ScannerInputBuffer::QworkPush(const char* text, std::size_t size)
{
    CompactWork();
    work.append(text, size);
    queue = work;
}

void ScannerInputBuffer::QworkPush(const std::string& text)
{
    QworkPush(text.data(), text.size());
}

void ScannerInputBuffer::QworkPush(const std::vector<unsigned char>& text)
{
    QworkPush(reinterpret_cast<const char*>(text.data()), text.size());
}

void ScannerInputBuffer::QworkPush(unsigned char c)
{
    CompactWork();
    work.push_back(static_cast<char>(c));
    queue = work;
}

void ScannerInputBuffer::QworkBorrow(std::shared_ptr<const BalancedTextIndex> index, std::size_t offset,
                                     std::size_t length)
{
    work.clear();
    workPos = 0;
    queue = std::string_view(index->Text()).substr(offset, length);
    SetParenIndex(std::move(index), offset);
}

void ScannerInputBuffer::QworkMoveTo(std::vector<unsigned char>& out)
{
    out.insert(out.end(), queue.begin() + static_cast<std::ptrdiff_t>(workPos), queue.end());
    work.clear();
    queue = work;
    workPos = 0;
}

void ScannerInputBuffer::ReadLine()
{
    if (RemanentEmpty()) {
        return;
    }
    location.IncLineNum();
    location.SetSlashLineNum(location.GetOriRecordLineNum());

    const unsigned char* begin = source->data() + sourcePos;
    const unsigned char* end = source->data() + source->size();
    const auto* lineFeed = static_cast<const unsigned char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
    bool slow = lineFeed == nullptr;
    if (!slow) {
        slow = SpliceBackslash(begin, lineFeed) != lineFeed ||
               (sourceHasMarkers && std::any_of(begin, lineFeed, IsMarker));
    }
    if (slow) {
        ReadLineWithMacroPlaceHolder();
        return;
    }
    ReadRestOfLine(static_cast<unsigned int>(lineFeed - begin + 1));
}

void ScannerInputBuffer::ReadRestOfLine(unsigned int count)
{
    if (source == nullptr) {
        return;
    }
    const std::size_t n = std::min<std::size_t>(count, source->size() - sourcePos);
    const char* bytes = reinterpret_cast<const char*>(source->data() + sourcePos);
    sourcePos += n;
    if (!QworkEmpty()) {
        QworkPush(bytes, n);
        return;
    }
    // The file's bytes outlive the view: the layer holds them.
    work.clear();
    workPos = 0;
    queue = std::string_view(bytes, n);
    parenIndex.reset();
}

void ScannerInputBuffer::AppendEscaped(const unsigned char* begin, const unsigned char* end)
{
    if (!sourceHasMarkers) {
        work.append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
        return;
    }
    for (const unsigned char* at = begin; at != end; ++at) {
        unsigned char suffix = 0;
        switch (*at) {
            case Divuvazov::EXPANSION_SEPARATOR:
                suffix = Divuvazov::SOURCE_SEPARATOR_SUFFIX;
                break;
            case Divuvazov::PLACEHOLDER:
                suffix = Divuvazov::SOURCE_PLACEHOLDER_SUFFIX;
                break;
            case Divuvazov::NO_EXPAND_MARKER:
                suffix = Divuvazov::SOURCE_NO_EXPAND_SUFFIX;
                break;
            case Divuvazov::SOURCE_MARKER_ESCAPE:
                suffix = Divuvazov::SOURCE_ESCAPE_SUFFIX;
                break;
            default:
                work.push_back(static_cast<char>(*at));
                continue;
        }
        work.push_back(static_cast<char>(Divuvazov::SOURCE_MARKER_ESCAPE));
        work.push_back(static_cast<char>(suffix));
    }
}

void ScannerInputBuffer::ReadLineWithMacroPlaceHolder()
{
    CompactWork();
    // The logical line is built at the end of work, from start on.
    const std::size_t start = work.size();
    while (!RemanentEmpty()) {
        const unsigned char* begin = source->data() + sourcePos;
        const unsigned char* end = source->data() + source->size();
        const auto* lineFeed =
            static_cast<const unsigned char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
        const unsigned char* stop = lineFeed == nullptr ? end : lineFeed;
        AppendEscaped(begin, stop);
        sourcePos += static_cast<std::size_t>(stop - begin);
        if (lineFeed == nullptr) {
            break;
        }
        ++sourcePos;
        const auto lineBegin = work.begin() + static_cast<std::ptrdiff_t>(start);
        const auto backslash = SpliceBackslash(lineBegin, work.end());
        if (backslash == work.end()) {
            work.push_back('\n');
            break;
        }
        // Blanks other than the carriage return of a CRLF line end.
        const bool blanks = std::any_of(backslash + 1, work.end(), [](char b) { return b != '\r'; });
        if (blanks) {
            DIVUVAZOV_WARNING("backslash and newline separated by space in %s:%u",
                              location.GetOriFileName().c_str(), location.GetOriRecordLineNum());
        }
        work.erase(backslash, work.end());
        // A continuation: the logical line goes on with the next
        // physical one, which the record and modified lines count.
        location.IncLineNum();
    }
    // A file whose last line ends in a continuation still ends that logical
    // line here, so nothing of it runs on into the includer's next line.
    if (work.size() == start || work.back() != '\n') {
        work.push_back('\n');
    }
    queue = work;
}

void ScannerInputBuffer::Recycle()
{
    bufferMask = 0;
    includeTraceNode.reset();
    bufferType = Divuvazov::SCANNER_TEXT_BUFFER;
    location.ResetFileInputBufferLoc();
    location.SetFirstPrint(false);
    work.clear();
    queue = work;
    workPos = 0;
    source.reset();
    sourcePos = 0;
    sourceHasMarkers = false;
    includeSentry.clear();
    parenIndex.reset();
    parenIndexBase = 0;
    parenIndexTried = false;
    filePathIdx = 0;
    ifStackIdx = 0;
}

void ScannerInputBuffer::FileInputBufferAdd(FileInputBuffer* file, Divuvazov::FileBufferStatusType status,
                                            int pathIdx, const std::string* builtName)
{
    location.SetBufferStatus(status);
    std::string name = file != nullptr ? file->GetFileName() : std::string();
    location.SetOriFileName(name);
    const std::string& built = builtName != nullptr && !builtName->empty() ? *builtName : name;
    location.SetModifiedFileName(built);
    location.SetBuiltFileName(built);
    location.SetOriLineNum(0);
    location.SetModifiedLineNum(0);
    location.SetFileBuffer(file);
    location.SetFirstPrint(true);

    // The layer reads the file table's bytes in place; only a file whose
    // last line lacks its line feed gets a copy with one.
    std::shared_ptr<const std::vector<unsigned char>> bytes;
    if (file != nullptr) {
        bytes = file->OriginBytes();
    }
    if (bytes == nullptr || bytes->empty() || bytes->back() != '\n') {
        auto completed = std::make_shared<std::vector<unsigned char>>();
        if (bytes != nullptr) {
            completed->reserve(bytes->size() + 1);
            completed->assign(bytes->begin(), bytes->end());
        }
        completed->push_back('\n');
        bytes = std::move(completed);
    }
    sourceHasMarkers = HasMarkers(*bytes);
    source = std::move(bytes);
    sourcePos = 0;
    bufferType = Divuvazov::SCANNER_FILE_BUFFER;
    filePathIdx = pathIdx;
    bufferMask &= ~Divuvazov::BUFFER_MACRO_EXPANDED;
    ReadLine();
}

void ScannerInputBuffer::GetIncludeSentry(std::vector<unsigned char>& out) const
{
    out.insert(out.end(), includeSentry.begin(), includeSentry.end());
}

void ScannerInputBuffer::SetIncludeSentry(const std::vector<unsigned char>& bytes)
{
    includeSentry.append(bytes.begin(), bytes.end());
}

void ScannerInputBuffer::SetIncludeSentry(const std::string& bytes)
{
    includeSentry.append(bytes);
}

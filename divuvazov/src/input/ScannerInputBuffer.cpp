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
        // Borrowed bytes become owned before more are added.
        work.assign(queue);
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

void ScannerInputBuffer::QworkPopFront(unsigned int count)
{
    workPos += std::min<std::size_t>(count, queue.size() - workPos);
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
    if (lineFeed == begin) {
        QworkPush('\n');
        ++sourcePos;
        return;
    }
    bool slow = lineFeed == nullptr;
    if (!slow) {
        slow = SpliceBackslash(begin, lineFeed) != lineFeed || std::any_of(begin, lineFeed, [](unsigned char c) {
                   return c == Divuvazov::EXPANSION_SEPARATOR || c == Divuvazov::PLACEHOLDER;
               });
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
    QworkPush(reinterpret_cast<const char*>(source->data() + sourcePos), n);
    sourcePos += n;
}

void ScannerInputBuffer::ReadLineWithMacroPlaceHolder()
{
    std::vector<unsigned char> line;
    while (!RemanentEmpty()) {
        unsigned char c = (*source)[sourcePos++];
        if (c == '\n') {
            auto backslash = SpliceBackslash(line.begin(), line.end());
            if (backslash == line.end()) {
                line.push_back(c);
                break;
            }
            // Blanks other than the carriage return of a CRLF line end.
            const bool blanks = std::any_of(backslash + 1, line.end(), [](unsigned char b) { return b != '\r'; });
            if (blanks) {
                DIVUVAZOV_WARNING("backslash and newline separated by space in %s:%u",
                                  location.GetOriFileName().c_str(), location.GetOriRecordLineNum());
            }
            line.erase(backslash, line.end());
            // A continuation: the logical line goes on with the next
            // physical one, which the record and modified lines count.
            location.IncLineNum();
        } else if (c == Divuvazov::EXPANSION_SEPARATOR) {
            line.push_back(Divuvazov::SOURCE_MARKER_ESCAPE);
            line.push_back(Divuvazov::SOURCE_SEPARATOR_SUFFIX);
        } else if (c == Divuvazov::PLACEHOLDER) {
            line.push_back(Divuvazov::SOURCE_MARKER_ESCAPE);
            line.push_back(Divuvazov::SOURCE_PLACEHOLDER_SUFFIX);
        } else {
            line.push_back(c);
        }
    }
    // A file whose last line ends in a continuation still ends that logical
    // line here, so nothing of it runs on into the includer's next line.
    if (line.empty() || line.back() != '\n') {
        line.push_back('\n');
    }
    QworkPush(line);
}

void ScannerInputBuffer::FileInputBufferAdd(FileInputBuffer* file, Divuvazov::FileBufferStatusType status,
                                            int pathIdx)
{
    location.SetBufferStatus(status);
    std::string name = file != nullptr ? file->GetFileName() : std::string();
    location.SetOriFileName(name);
    location.SetModifiedFileName(name);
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

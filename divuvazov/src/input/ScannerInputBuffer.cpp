#include "input/ScannerInputBuffer.h"

#include <algorithm>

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

void ScannerInputBuffer::QworkPopFront()
{
    if (!qwork.empty()) {
        qwork.pop_front();
    }
}

void ScannerInputBuffer::QworkPopFront(unsigned int count)
{
    auto n = std::min<std::size_t>(count, qwork.size());
    qwork.erase(qwork.begin(), qwork.begin() + static_cast<std::ptrdiff_t>(n));
}

void ScannerInputBuffer::QworkPush(const std::string& text)
{
    qwork.insert(qwork.end(), text.begin(), text.end());
}

void ScannerInputBuffer::QworkPush(const std::vector<unsigned char>& text)
{
    qwork.insert(qwork.end(), text.begin(), text.end());
}

void ScannerInputBuffer::QworkPush(unsigned char c)
{
    qwork.push_back(c);
}

void ScannerInputBuffer::QworkMoveTo(std::vector<unsigned char>& out)
{
    out.insert(out.end(), qwork.begin(), qwork.end());
    qwork.clear();
}

void ScannerInputBuffer::ReadLine()
{
    if (remanent.empty()) {
        return;
    }
    location.IncLineNum();
    location.SetSlashLineNum(location.GetOriRecordLineNum());

    auto lineFeed = std::find(remanent.begin(), remanent.end(), '\n');
    if (lineFeed == remanent.begin()) {
        qwork.push_back('\n');
        remanent.pop_front();
        return;
    }
    bool slow = lineFeed == remanent.end();
    if (!slow) {
        slow = SpliceBackslash(remanent.begin(), lineFeed) != lineFeed ||
               std::any_of(remanent.begin(), lineFeed, [](unsigned char c) {
                   return c == Divuvazov::EXPANSION_SEPARATOR || c == Divuvazov::PLACEHOLDER;
               });
    }
    if (slow) {
        ReadLineWithMacroPlaceHolder();
        return;
    }
    ReadRestOfLine(static_cast<unsigned int>(lineFeed - remanent.begin() + 1));
}

void ScannerInputBuffer::ReadRestOfLine(unsigned int count)
{
    auto n = static_cast<std::ptrdiff_t>(std::min<std::size_t>(count, remanent.size()));
    qwork.insert(qwork.end(), remanent.begin(), remanent.begin() + n);
    remanent.erase(remanent.begin(), remanent.begin() + n);
}

void ScannerInputBuffer::ReadLineWithMacroPlaceHolder()
{
    std::vector<unsigned char> line;
    while (!remanent.empty()) {
        unsigned char c = remanent.front();
        remanent.pop_front();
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
    qwork.insert(qwork.end(), line.begin(), line.end());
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

    if (file != nullptr) {
        file->GetOriginData(remanent);
    }
    if (remanent.empty() || remanent.back() != '\n') {
        remanent.push_back('\n');
    }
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

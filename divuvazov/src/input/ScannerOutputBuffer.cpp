/*
 * The output buffer: the bytes echoed into the current line, the line
 * written with its marker or its gap filling once the next line starts, and
 * the line markers themselves.
 */
#include "input/ScannerOutputBuffer.h"

#include <unistd.h>

#include <cstdio>

#include "base/ChTypeLogger.h"
#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "base/ResultFile.h"
#include "input/ScannerHandle.h"

namespace {
constexpr std::uint32_t GAP_MARKER_LINES = 15;  // this many missing lines get a marker
}

ScannerOutputBuffer::~ScannerOutputBuffer()
{
    // What was written stays, as when a file is closed; a run that fails
    // discards it first.
    Close();
}

bool ScannerOutputBuffer::Close()
{
    if (outFd == -1) {
        return true;
    }
    out.flush();
    const int closed = close(outFd);
    outFd = -1;
    if (!out.good() || closed != 0 || rename(tempName.c_str(), resultName.c_str()) != 0) {
        Discard();
        return false;
    }
    tempName.clear();
    return true;
}

void ScannerOutputBuffer::Discard()
{
    if (outFd != -1) {
        close(outFd);
        outFd = -1;
    }
    if (!tempName.empty()) {
        unlink(tempName.c_str());
        tempName.clear();
    }
}

void ScannerOutputBuffer::Init(ScannerHandle* handle, bool gcc)
{
    scannerHandle = handle;
    gccFormat = gcc;
}

bool ScannerOutputBuffer::Start(const std::string& fileName)
{
    Discard();
    out.clear();
    // The ".i" of an earlier run must not pass for this run's.
    unlink(fileName.c_str());
    const int fd = Divuvazov::CreateTempBeside(fileName, tempName);
    if (fd == -1) {
        return false;
    }
    outFd = fd;
    outBuf.Attach(fd);
    resultName = fileName;
    return true;
}

void ScannerOutputBuffer::TurnOn()
{
    // An unpaired TurnOn must not wrap the counter and switch output off for good.
    if (offCount > 0) {
        --offCount;
    }
}

void ScannerOutputBuffer::ClearCache()
{
    cache.clear();
    cachedLineFeeds = 0;
    cachedMarked = 0;
    lineDone = false;
}

void ScannerOutputBuffer::SetCache(std::vector<unsigned char> bytes)
{
    cache = std::move(bytes);
    cachedLineFeeds = 0;
    cachedMarked = 0;
    CountAppended(0);
}

void ScannerOutputBuffer::CountAppended(std::size_t from)
{
    for (std::size_t i = from; i < cache.size(); ++i) {
        const std::uint8_t kind = byteKinds[cache[i]];
        if (kind == KIND_LINE_FEED) {
            ++cachedLineFeeds;
        } else if (kind != KIND_PLAIN) {
            ++cachedMarked;
        }
    }
    lineDone = !cache.empty() && cache.back() == '\n';
}

void ScannerOutputBuffer::PopBackMarked()
{
    const std::uint8_t kind = byteKinds[cache.back()];
    cache.pop_back();
    if (kind == KIND_LINE_FEED) {
        --cachedLineFeeds;
    } else {
        --cachedMarked;
    }
    lineDone = !cache.empty() && cache.back() == '\n';
}

void ScannerOutputBuffer::FlushLines()
{
    PutDump();
    // Every line feed written counts, also those that text put as a whole
    // brought into the line.
    lineNum += cachedLineFeeds;
    ClearCache();
}

void ScannerOutputBuffer::PutMarked(unsigned char c)
{
    const std::uint8_t kind = byteKinds[c];
    if (kind == KIND_DROPPED) {
        return;
    }
    if (lineDone) {
        FlushLines();
    }
    cache.push_back(c);
    if (kind == KIND_LINE_FEED) {
        ++cachedLineFeeds;
        lineDone = true;
    } else {
        ++cachedMarked;
    }
}

void ScannerOutputBuffer::AppendPlain(const char* bytes, std::size_t count)
{
    if (lineDone) {
        FlushLines();
    }
    const auto* first = reinterpret_cast<const unsigned char*>(bytes);
    cache.insert(cache.end(), first, first + count);
}

void ScannerOutputBuffer::PutRun(std::string_view bytes)
{
    if (offCount != 0) {
        return;
    }
    const char* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t from = 0;
    while (from < size) {
        // The plain bytes up to the next one of another kind go in one piece.
        std::size_t end = from;
        while (end < size && byteKinds[static_cast<unsigned char>(data[end])] == KIND_PLAIN) {
            ++end;
        }
        if (end > from) {
            AppendPlain(data + from, end - from);
        }
        if (end < size) {
            PutMarked(static_cast<unsigned char>(data[end]));
        }
        from = end + 1;
    }
}

void ScannerOutputBuffer::Put(const std::vector<unsigned char>& bytes)
{
    if (offCount != 0 || bytes.empty()) {
        return;
    }
    Put(bytes.front());
    const std::size_t from = cache.size();
    cache.insert(cache.end(), bytes.begin() + 1, bytes.end());
    CountAppended(from);
}

void ScannerOutputBuffer::PutDump()
{
    UpdateLineNum();
    if (cachedMarked == 0) {
        // Nothing to drop or to look at: the line goes as it stands.
        if (!cache.empty()) {
            Write(cache.data(), cache.size());
        }
        return;
    }
    auto it = cache.begin();
    while (it != cache.end()) {
        // The bytes written as they stand go in one piece.
        auto plain = it;
        while (plain != cache.end() && *plain != Divuvazov::EXPANSION_SEPARATOR && *plain != '\r' &&
               *plain != Divuvazov::PLACEHOLDER) {
            ++plain;
        }
        if (plain != it) {
            Write(&*it, static_cast<std::size_t>(plain - it));
            it = plain;
            continue;
        }
        unsigned char c = *it;
        if (c == Divuvazov::EXPANSION_SEPARATOR) {
            ProcessBRKChar(it);
            continue;
        }
        ++it;  // a carriage return or a placeholder is never written
    }
}

namespace {

// A byte of a name or a number: the marker bytes are none.
bool IsWordByte(unsigned char c)
{
    return ChTypeLogger::IsIdentify(c) ||
           (c >= 0x80 && c != Divuvazov::EXPANSION_SEPARATOR && c != Divuvazov::PLACEHOLDER &&
            c != Divuvazov::NO_EXPAND_MARKER);
}

// Whether two tokens that meet at an expansion's edge, the first ending in
// p, the second starting with c, must be written apart so that they are
// read again as the same tokens, as gcc's preprocessor decides it: two
// words (names and numbers, a universal character name starting with "\"
// included), a word and a literal, two operator characters, "." and a
// digit, and a number and ".", "+" or "-". A byte from 0x80 on is a word's
// only inside a number (a name's are written as universal character names):
// at a token's edge it stands alone.
bool NeedsBlank(unsigned char p, unsigned char c, bool prevIsNumber)
{
    if (ChTypeLogger::IsSeparator(p) || ChTypeLogger::IsSeparator(c)) {
        return false;
    }
    const bool prevWord = ChTypeLogger::IsIdentify(p) || (p >= 0x80 && prevIsNumber);
    if (prevWord && (ChTypeLogger::IsIdentify(c) || c == '\\' || c == '"' || c == '\'')) {
        return true;
    }
    if (ChTypeLogger::IsMultiOperator(p) && ChTypeLogger::IsMultiOperator(c)) {
        return true;
    }
    if (p == '.' && c >= '0' && c <= '9') {
        return true;
    }
    return prevIsNumber && (c == '.' || c == '+' || c == '-');
}

}  // namespace

bool ScannerOutputBuffer::ProcessBRKChar(std::vector<unsigned char>::iterator& it)
{
    // The byte before the run; placeholders are never written, so they do
    // not count as neighbours.
    bool hasPrev = false;
    unsigned char p = 0;
    auto prevEnd = it;
    for (auto back = it; back != cache.begin();) {
        --back;
        if (*back != Divuvazov::PLACEHOLDER) {
            hasPrev = true;
            p = *back;
            prevEnd = back;
            break;
        }
    }
    // Whether the token before the run is a number: its word starts with a
    // digit, or with a "." and a digit.
    bool prevIsNumber = false;
    if (hasPrev && (IsWordByte(p) || p == '.')) {
        auto start = prevEnd;
        while (start != cache.begin() && (IsWordByte(*(start - 1)) || *(start - 1) == '.')) {
            --start;
        }
        prevIsNumber = (*start >= '0' && *start <= '9') ||
                       (*start == '.' && start + 1 <= prevEnd && *(start + 1) >= '0' && *(start + 1) <= '9');
    }
    while (it != cache.end() && (*it == Divuvazov::EXPANSION_SEPARATOR || *it == Divuvazov::PLACEHOLDER)) {
        ++it;
    }
    if (it == cache.end()) {
        return false;
    }
    if (!hasPrev) {
        // A run at the start of the line is dropped; a "#" (or "%:") that an
        // expansion puts there gets the blank gcc writes before it, so that
        // the line is read again as text, not as a directive or line marker.
        if (*it == '#' || (*it == '%' && it + 1 != cache.end() && *(it + 1) == ':')) {
            Write(' ');
        }
        return false;
    }
    unsigned char c = *it++;
    if (c == '\n') {
        Write(c);
        return true;
    }
    if (NeedsBlank(p, c, prevIsNumber)) {
        Write(' ');
    }
    if (c != '\r') {
        Write(c);
    }
    return false;
}

void ScannerOutputBuffer::UpdateLineNum()
{
    if (scannerHandle == nullptr) {
        return;
    }
    if (cache.empty() || cache.front() == '\r' || cache.front() == '\n') {
        scannerHandle->EnableLastFileBufferLoc();
        return;
    }
    FileInputBufferLocation& last = scannerHandle->GetLastFileBufferLoc();
    const auto& current = scannerHandle->GetCurScannerFileInputBuffer();
    if (current == nullptr) {
        PutLineMark(GetLocFileLine(lastFileLoc), GetLocFileName(lastFileLoc), lastFileLoc.IsSysFile());
        return;
    }
    FileInputBufferLocation& loc = current->GetFileInputBufferLoction();
    std::uint32_t n = GetLocFileLine(loc) - 1;
    const std::string& name = GetLocFileName(loc);
    if (name == GetLocFileName(last)) {
        PutBlankLine(&loc);
        if (loc.GetFirstPrint()) {
            PutLineMark(GetLocFileLine(loc), name, loc.IsSysFile());
            loc.SetFirstPrint(false);
        }
    } else {
        if (scannerHandle->IsLastFileBufferLocEnabled()) {
            PutLineMark(GetLocFileLine(loc), name, loc.IsSysFile());
            scannerHandle->SetLastFileBufferLoc(loc);
        }
        scannerHandle->EnableLastFileBufferLoc();
    }
    lineNum = n;
}

void ScannerOutputBuffer::PutBlankLine(FileInputBufferLocation* loc)
{
    if (loc == nullptr) {
        return;
    }
    std::uint32_t n = GetLocFileLine(*loc) - 1;
    if (static_cast<std::uint64_t>(n) >= static_cast<std::uint64_t>(lineNum) + GAP_MARKER_LINES) {
        PutLineMark(GetLocFileLine(*loc), GetLocFileName(*loc), loc->IsSysFile());
    } else if (n > lineNum) {
        for (std::uint32_t i = lineNum; i < n; ++i) {
            Write('\n');
        }
    }
}

void ScannerOutputBuffer::PutLineMark(std::uint32_t line, const std::string& fileName, bool isSystem)
{
    if (fileName.empty()) {
        return;
    }
    out << "# " << static_cast<std::uint32_t>(line - 1) << ' ' << fileName;
    if (outputStatus == Divuvazov::OUT_FILE_ENTER) {
        out << " 1";
    } else if (outputStatus == Divuvazov::OUT_FILE_RETURN) {
        out << " 2";
    }
    outputStatus = Divuvazov::OUT_FILE_NONE;
    if (isSystem) {
        out << " 3";
    }
    out << '\n';
}

void ScannerOutputBuffer::SetLastFileLoc(const FileInputBufferLocation& loc)
{
    lastFileLoc = loc;
    lastFileLoc.SetFirstPrint(false);
}

const std::string& ScannerOutputBuffer::GetLocFileName(const FileInputBufferLocation& loc) const
{
    return gccFormat ? loc.GetModifiedFileName() : loc.GetOriFileName();
}

std::uint32_t ScannerOutputBuffer::GetLocFileLine(const FileInputBufferLocation& loc) const
{
    return gccFormat ? loc.GetModifiedLineNum() : loc.GetOriLineNum();
}

int ScannerOutputBuffer::Finish()
{
    Put('\n');
    if (outFd == -1) {
        return 0;
    }
    if (!Close()) {
        DIVUVAZOV_ERROR("Writing the preprocessed output %s failed.", resultName.c_str());
        return -1;
    }
    return 0;
}

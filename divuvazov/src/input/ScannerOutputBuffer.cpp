#include "input/ScannerOutputBuffer.h"

#include <algorithm>

#include "base/ChTypeLogger.h"
#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "input/ScannerHandle.h"

namespace {
constexpr std::uint32_t GAP_MARKER_LINES = 15;  // this many missing lines get a marker
}

ScannerOutputBuffer::~ScannerOutputBuffer()
{
    if (out.is_open()) {
        out.close();
    }
}

void ScannerOutputBuffer::Init(ScannerHandle* handle, bool gcc)
{
    scannerHandle = handle;
    gccFormat = gcc;
}

bool ScannerOutputBuffer::Start(const std::string& fileName)
{
    if (out.is_open()) {
        out.close();
    }
    out.clear();
    out.open(fileName, std::ios::out | std::ios::binary | std::ios::trunc);
    return out.is_open();
}

void ScannerOutputBuffer::TurnOn()
{
    // An unpaired TurnOn must not wrap the counter and switch output off for good.
    if (offCount > 0) {
        --offCount;
    }
}

void ScannerOutputBuffer::PopBack()
{
    if (offCount == 0 && !cache.empty()) {
        cache.pop_back();
    }
}

void ScannerOutputBuffer::FlushLines()
{
    PutDump();
    // Every line feed written counts, also those that text put as a whole
    // brought into the line.
    lineNum += static_cast<std::uint32_t>(std::count(cache.begin(), cache.end(), '\n'));
    ClearCache();
}

void ScannerOutputBuffer::PutRun(std::string_view bytes)
{
    if (offCount != 0) {
        return;
    }
    while (!bytes.empty()) {
        // Up to and including the next line feed; a placeholder ends a piece
        // and is dropped.
        std::size_t end = 0;
        while (end < bytes.size() && bytes[end] != '\n' && static_cast<unsigned char>(bytes[end]) != Divuvazov::PLACEHOLDER) {
            ++end;
        }
        const bool lineFeed = end < bytes.size() && bytes[end] == '\n';
        const std::size_t piece = end + (lineFeed ? 1 : 0);
        if (piece > 0) {
            if (!cache.empty() && cache.back() == '\n') {
                FlushLines();
            }
            cache.insert(cache.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(piece));
        }
        bytes.remove_prefix(end < bytes.size() ? end + 1 : end);
    }
}

void ScannerOutputBuffer::Put(const std::vector<unsigned char>& bytes)
{
    if (offCount != 0 || bytes.empty()) {
        return;
    }
    Put(bytes.front());
    cache.insert(cache.end(), bytes.begin() + 1, bytes.end());
}

void ScannerOutputBuffer::PutDump()
{
    UpdateLineNum();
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

bool ScannerOutputBuffer::ProcessBRKChar(std::vector<unsigned char>::iterator& it)
{
    // The byte before the run; placeholders are never written, so they do
    // not count as neighbours.
    bool hasPrev = false;
    unsigned char p = 0;
    for (auto back = it; back != cache.begin();) {
        --back;
        if (*back != Divuvazov::PLACEHOLDER) {
            hasPrev = true;
            p = *back;
            break;
        }
    }
    while (it != cache.end() && (*it == Divuvazov::EXPANSION_SEPARATOR || *it == Divuvazov::PLACEHOLDER)) {
        ++it;
    }
    if (it == cache.end()) {
        return false;
    }
    if (!hasPrev) {
        return false;  // a run at the start of the line is dropped
    }
    unsigned char c = *it++;
    if (c == '\n') {
        Write(c);
        return true;
    }
    if (c < 0x80 && !ChTypeLogger::IsSeparator(p) && !ChTypeLogger::IsSeparator(c) &&
        ((ChTypeLogger::IsIdentifyStart(p) && ChTypeLogger::IsIdentifyStart(c)) ||
         (ChTypeLogger::IsMultiOperator(p) && ChTypeLogger::IsMultiOperator(c)))) {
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
    if (!out.is_open()) {
        return 0;
    }
    out.flush();
    if (!out.good()) {
        DIVUVAZOV_ERROR("Writing the preprocessed output failed.");
        return -1;
    }
    return 0;
}

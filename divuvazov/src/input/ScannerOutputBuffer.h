/*
 * The preprocessed output (".i"): the bytes echoed by the file handle,
 * collected line by line in a cache and written with line markers
 * ("# <line> <file>[ 1| 2][ 3]") and with short runs of missing lines
 * filled by empty lines.
 *
 * Output is on while the off counter is 0; directive handlers and the
 * expansion engine switch it off and on in pairs. Carriage returns and the
 * placeholder 0xFD are never written; a run of expansion separators 0xFC
 * becomes one blank only where two words or two operator characters would
 * otherwise run together.
 */
#ifndef DIVUVAZOV_SCANNEROUTPUTBUFFER_H
#define DIVUVAZOV_SCANNEROUTPUTBUFFER_H

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/DivuvazovMarkers.h"
#include "base/ResultFile.h"
#include "input/FileInputBufferLocation.h"

class ScannerHandle;

namespace Divuvazov {
// Which flag the next line marker carries.
enum OutFileStatus : std::uint32_t {
    OUT_FILE_ENTER = 0,   // " 1": a file has just been entered
    OUT_FILE_RETURN = 1,  // " 2": a file has just been returned to
    OUT_FILE_NONE = 2,
};
}  // namespace Divuvazov

class ScannerOutputBuffer {
public:
    ScannerOutputBuffer() = default;
    ~ScannerOutputBuffer();
    ScannerOutputBuffer(const ScannerOutputBuffer&) = delete;
    ScannerOutputBuffer& operator=(const ScannerOutputBuffer&) = delete;

    void Init(ScannerHandle* handle, bool gcc);
    // Removes the output file left by an earlier run and opens a hidden
    // file beside it for the text; false when it cannot be created.
    bool Start(const std::string& fileName);

    void TurnOff() { ++offCount; }
    void TurnOn();
    bool IsOutput() const { return offCount == 0; }
    void OutputReset() { offCount = 0; }

    void ClearCache();
    // Puts back a line taken with GetCache.
    void SetCache(std::vector<unsigned char> bytes);
    // Drops the last cached byte (while output is on).
    void PopBack()
    {
        if (offCount != 0 || cache.empty()) {
            return;
        }
        if (byteKinds[cache.back()] != KIND_PLAIN) {
            PopBackMarked();
            return;
        }
        cache.pop_back();
        // Only bytes put back whole may follow a line feed in one line.
        lineDone = !cache.empty() && cache.back() == '\n';
    }
    void Put(unsigned char c)
    {
        if (offCount != 0) {
            return;
        }
        if (byteKinds[c] != KIND_PLAIN) {
            PutMarked(c);
            return;
        }
        if (lineDone) {
            FlushLines();
        }
        cache.push_back(c);
    }
    // Every byte as Put(c) would put it, a line at a time.
    void PutRun(std::string_view bytes);
    // A run of identifier characters (no byte of them is a line feed, a
    // carriage return or a marker), put as PutRun would put it without
    // looking at each byte.
    void PutWord(std::string_view word)
    {
        if (offCount == 0 && !word.empty()) {
            AppendPlain(word.data(), word.size());
        }
    }
    // The first byte as Put(c), the others appended unexamined.
    void Put(const std::vector<unsigned char>& bytes);
    // Writes the cached line(s) with the markers and gap filling before them.
    void PutDump();
    // Handles the run of 0xFC at it; true when it wrote a line feed.
    bool ProcessBRKChar(std::vector<unsigned char>::iterator& it);
    void UpdateLineNum();
    void PutBlankLine(FileInputBufferLocation* loc);
    // Writes "# <line - 1> <name>" with the flags of the output status.
    void PutLineMark(std::uint32_t line, const std::string& fileName, bool isSystem);
    void SetOutputStatus(Divuvazov::OutFileStatus status) { outputStatus = status; }
    void SetLastFileLoc(const FileInputBufferLocation& loc);

    const std::string& GetLocFileName(const FileInputBufferLocation& loc) const;
    std::uint32_t GetLocFileLine(const FileInputBufferLocation& loc) const;

    // Writes the last line, flushes the ".i" text and renames it into
    // place: 0 when every byte reached the file, -1 (with an ERROR line)
    // when a write failed, and then no ".i" file is left.
    int Finish();
    // Leaves no ".i" file: the text written so far is removed.
    void Discard();
    // Flushes the text and renames it into place as the ".i" file (also
    // when the buffer goes away): false, with no ".i" file left, when a
    // write or the rename failed.
    bool Close();

    // Read access for the layers and the tests.
    std::uint32_t GetLineNum() const { return lineNum; }
    const std::vector<unsigned char>& GetCache() const { return cache; }
    Divuvazov::OutFileStatus GetOutputStatus() const { return outputStatus; }
    const FileInputBufferLocation& GetLastFileLoc() const { return lastFileLoc; }

private:
    // Straight into the file buffer (no stream sentry per byte); a byte the
    // buffer refuses marks the stream bad, as put would. A pair that stands
    // for a source file's own marker or escape byte (0x1F and its suffix,
    // DivuvazovMarkers.h) is written as that byte.
    void Write(unsigned char c)
    {
        if (escapePending) {
            escapePending = false;
            const unsigned char source = Divuvazov::SourceByteOfEscape(c);
            c = source != 0 ? source : c;
        } else if (c == Divuvazov::SOURCE_MARKER_ESCAPE) {
            escapePending = true;
            return;
        }
        if (out.rdbuf()->sputc(static_cast<char>(c)) == std::char_traits<char>::eof()) {
            out.setstate(std::ios::badbit);
        }
    }
    void Write(const unsigned char* bytes, std::size_t count)
    {
        if (escapePending || std::memchr(bytes, Divuvazov::SOURCE_MARKER_ESCAPE, count) != nullptr) {
            for (std::size_t i = 0; i < count; ++i) {
                Write(bytes[i]);
            }
            return;
        }
        const auto n = static_cast<std::streamsize>(count);
        if (out.rdbuf()->sputn(reinterpret_cast<const char*>(bytes), n) != n) {
            out.setstate(std::ios::badbit);
        }
    }

    // What Put does with a byte: append it as it stands, or take the slower
    // road of a line feed, a byte PutDump treats apart, or a placeholder.
    enum ByteKind : std::uint8_t {
        KIND_PLAIN = 0,
        KIND_LINE_FEED = 1,
        KIND_MARKED = 2,  // 0xFC and carriage return: PutDump looks at them
        KIND_DROPPED = 3,  // the placeholder
    };
    static constexpr std::array<std::uint8_t, 256> byteKinds = [] {
        std::array<std::uint8_t, 256> kinds{};
        kinds['\n'] = KIND_LINE_FEED;
        kinds['\r'] = KIND_MARKED;
        kinds[Divuvazov::EXPANSION_SEPARATOR] = KIND_MARKED;
        kinds[Divuvazov::PLACEHOLDER] = KIND_DROPPED;
        return kinds;
    }();

    // Put for a byte that is not plain (output on).
    void PutMarked(unsigned char c);
    // PopBack for a last byte that is not plain (output on).
    void PopBackMarked();
    // Appends bytes of no kind but plain.
    void AppendPlain(const char* bytes, std::size_t count);
    // Counts the line feeds and marked bytes of bytes appended unexamined.
    void CountAppended(std::size_t from);
    // Writes the cached lines, counts their line feeds and empties the cache.
    void FlushLines();

    std::uint32_t offCount = 0;
    // Write has had the 0x1F of a pair and waits for its suffix.
    bool escapePending = false;
    // What the cache holds, kept as bytes go in and out, so that a line is
    // written without looking at each of its bytes again: the line feeds,
    // the bytes of KIND_MARKED and KIND_DROPPED (those only come in through
    // SetCache and the vector Put), and whether the last byte is a line feed.
    std::uint32_t cachedLineFeeds = 0;
    std::uint32_t cachedMarked = 0;
    bool lineDone = false;
    std::uint32_t lineNum = 1;
    bool gccFormat = false;
    ScannerHandle* scannerHandle = nullptr;
    // The text goes through the descriptor of the hidden file, never
    // through its name again (base/ResultFile.h).
    int outFd = -1;
    Divuvazov::DescriptorWriteBuf outBuf;
    std::ostream out{&outBuf};
    std::string resultName;  // the ".i" file
    std::string tempName;    // where its text goes until Finish
    std::vector<unsigned char> cache;
    FileInputBufferLocation lastFileLoc;
    Divuvazov::OutFileStatus outputStatus = Divuvazov::OUT_FILE_NONE;
};

#endif /* DIVUVAZOV_SCANNEROUTPUTBUFFER_H */

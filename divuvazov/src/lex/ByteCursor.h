/*
 * The cursors the lexing rules read through: the current byte, a step to
 * the next one, and a run of bytes stepped over at once.
 *
 * HandleCursor reads a scanner handle as the handle reads: its input ends
 * where the handle is exhausted or shows the byte 0. FileTextCursor reads a
 * source file whose bytes 0 are text: a byte 0 that stands in the file is one
 * more character, and only the end of the file's input ends it.
 *
 * TextCursor reads a text held whole (a directive's message).
 *
 * SkipUntil steps over the bytes up to a given one, searching the bytes
 * queued in the current layer with memchr instead of testing them one by one.
 *
 * PeekSecond looks one byte further than the current one without
 * consuming anything; NameCharLengthAtFront looks as far as the name
 * character at the front reaches.
 */
#ifndef DIVUVAZOV_BYTECURSOR_H
#define DIVUVAZOV_BYTECURSOR_H

#include <cstring>
#include <string_view>

#include "base/Utf8Chars.h"
#include "input/ScannerHandle.h"
#include "lex/CharRules.h"

namespace LexRules {

// How many of the bytes of queued come before the first stop byte and the
// first byte 0.
inline std::size_t LengthBefore(std::string_view queued, unsigned char stop)
{
    std::size_t n = queued.size();
    if (const void* found = std::memchr(queued.data(), stop, n)) {
        n = static_cast<std::size_t>(static_cast<const char*>(found) - queued.data());
    }
    if (const void* nul = std::memchr(queued.data(), 0, n)) {
        n = static_cast<std::size_t>(static_cast<const char*>(nul) - queued.data());
    }
    return n;
}

// Takes the run of bytes other than stop from the handle's current one on.
inline void TakeUntil(ScannerHandle& handle, unsigned char stop)
{
    handle.InputBufferTakeRun([stop](unsigned char c) { return c != stop; }, [](std::string_view) {},
                              [stop](std::string_view queued) { return LengthBefore(queued, stop); });
}

class HandleCursor {
public:
    explicit HandleCursor(ScannerHandle& scannerHandle) : handle(scannerHandle) {}

    bool AtEnd() const { return handle.InputBufferQworkEmpty(); }
    unsigned char Front() const { return handle.InputBufferQworkFront(); }
    void Advance() { handle.InputBufferQworkPopFront(); }
    // Steps over the bytes that inRun accepts, from the current one on.
    template <typename InRun>
    void SkipWhile(InRun inRun)
    {
        handle.InputBufferTakeRun(inRun, [](std::string_view) {});
    }
    // Steps over the bytes up to the first stop byte, which stays current.
    void SkipUntil(unsigned char stop) { TakeUntil(handle, stop); }

private:
    ScannerHandle& handle;
};

class FileTextCursor {
public:
    explicit FileTextCursor(ScannerHandle& fileHandle) : handle(fileHandle) {}

    bool AtEnd() const { return handle.InputBufferQworkEmpty() && !AtNulByte(); }
    unsigned char Front() const { return handle.InputBufferQworkFront(); }
    void Advance() { handle.InputBufferQworkPopFront(); }
    template <typename InRun>
    void SkipWhile(InRun inRun)
    {
        for (;;) {
            handle.InputBufferTakeRun(inRun, [](std::string_view) {});
            if (!handle.InputBufferQworkEmpty() || !AtNulByte() || !inRun(static_cast<unsigned char>(0))) {
                return;
            }
            handle.InputBufferQworkPopFront();
        }
    }
    void SkipUntil(unsigned char stop)
    {
        for (;;) {
            TakeUntil(handle, stop);
            // A byte 0 of the file's text is one more byte before stop.
            if (!handle.InputBufferQworkEmpty() || !AtNulByte() || stop == 0) {
                return;
            }
            handle.InputBufferQworkPopFront();
        }
    }

private:
    // The current byte is a byte 0 of the file's text, not the end of the input.
    bool AtNulByte() const { return handle.AtNulByte(); }

    ScannerHandle& handle;
};

class TextCursor {
public:
    explicit TextCursor(std::string_view whole) : text(whole) {}

    bool AtEnd() const { return pos >= text.size(); }
    unsigned char Front() const { return static_cast<unsigned char>(text[pos]); }
    void Advance() { ++pos; }
    template <typename InRun>
    void SkipWhile(InRun inRun)
    {
        while (!AtEnd() && inRun(Front())) {
            ++pos;
        }
    }
    void SkipUntil(unsigned char stop)
    {
        const std::size_t found = text.find(static_cast<char>(stop), pos);
        pos = found == std::string_view::npos ? text.size() : found;
    }
    // The text before the current byte.
    std::string_view Read() const { return text.substr(0, pos); }

private:
    std::string_view text;
    std::size_t pos = 0;
};

// The byte after the current one, or -1 when it cannot be seen without
// consuming: a file handle shows it while its current layer holds it; a text
// handle's queue is its whole input, so the current byte is taken off and put
// back.
inline int PeekSecond(ScannerHandle& handle)
{
    if (handle.InputBufferQworkEmpty()) {
        return -1;
    }
    if (handle.GetScannerHandleType() == Divuvazov::SCANNER_FILE_HANDLE) {
        return handle.GetQworkSize() > 0 ? handle.GetQworkFront() : -1;
    }
    const unsigned char first = handle.InputBufferQworkFront();
    handle.InputBufferQworkPopFront();
    const int second = handle.InputBufferQworkEmpty() ? -1 : handle.InputBufferQworkFront();
    handle.TextBufferPushFront(first);
    return second;
}

// The length of the name character at the handle's front (CharRules.h's
// NameCharLength / NameStartLength), looked at with the bytes after it that
// the handle shows without consuming.
inline std::size_t NameCharLengthAtFront(const ScannerHandle& handle, bool start = false)
{
    if (handle.InputBufferQworkEmpty()) {
        return 0;
    }
    const unsigned char c = handle.InputBufferQworkFront();
    if (c < 0x80) {
        return (start ? IsIdentifierStart(c) : IsIdentifierChar(c)) ? 1 : 0;
    }
    unsigned char bytes[4];
    return Utf8::NameCharLength(bytes, handle.PeekBytes(bytes, sizeof bytes));
}

}  // namespace LexRules

#endif /* DIVUVAZOV_BYTECURSOR_H */

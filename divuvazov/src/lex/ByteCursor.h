/*
 * The cursors the lexing rules read through: the current byte, a step to
 * the next one, and a run of bytes stepped over at once.
 *
 * HandleCursor reads a scanner handle as the handle reads: its input ends
 * where the handle is exhausted or shows the byte 0. FileTextCursor reads a
 * source file whose bytes 0 are text: a byte 0 that stands in the file is one
 * more character, and only the end of the file's input ends it.
 *
 * PeekSecond looks one byte further than the current one without
 * consuming anything.
 */
#ifndef DIVUVAZOV_BYTECURSOR_H
#define DIVUVAZOV_BYTECURSOR_H

#include <string_view>

#include "input/ScannerHandle.h"

namespace LexRules {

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

private:
    // The current byte is a byte 0 of the file's text, not the end of the
    // input: an exhausted level has no current layer.
    bool AtNulByte() const
    {
        ScannerHandle::LevelPtr level = handle.InputBufferStackTraceTop();
        return level != nullptr && level->GetCurInputBuffer() != nullptr && level->GetCurTopChr() == 0;
    }

    ScannerHandle& handle;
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

}  // namespace LexRules

#endif /* DIVUVAZOV_BYTECURSOR_H */

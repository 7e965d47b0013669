/*
 * The cursors the lexing rules read through: the current byte, a step to
 * the next one, and a run of bytes stepped over at once.
 *
 * HandleCursor reads a scanner handle as the handle reads: its input ends
 * where the handle is exhausted or shows the byte 0. FileTextCursor reads a
 * source file whose bytes 0 are text: a byte 0 that stands in the file is one
 * more character, and only the end of the file's input ends it.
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

}  // namespace LexRules

#endif /* DIVUVAZOV_BYTECURSOR_H */

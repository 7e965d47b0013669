/*
 * The scanner handle: where every scanner of the preprocessor reads its
 * characters, one at a time with a one-character look-ahead.
 *
 * A file handle (type 1) reads through a stack of levels; each level holds
 * the layer being read and the layers under it (files, and texts pushed in
 * front of them). Consuming a character makes the next one current and
 * echoes it to the output buffer. The expansion engine opens a new level to
 * rescan a text apart from the input around it.
 *
 * A text handle (type 2) reads one byte queue, without levels and echo.
 *
 * The handle also keeps the scanning state that several layers share: the
 * "#if" stack, the __COUNTER__ value, the include trace and the file
 * position last handed to the output.
 */
#ifndef DIVUVAZOV_SCANNERHANDLE_H
#define DIVUVAZOV_SCANNERHANDLE_H

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "input/FileInputBufferLocation.h"
#include "input/FileInputBufferSmartLocNode.h"
#include "base/IdentifyInfo.h"
#include "input/ScannerInputBuffer.h"
#include "input/ScannerInputBufferPool.h"
#include "input/ScannerInputBufferStack.h"
#include "input/ScannerOutputBuffer.h"

class CmdArgsParser;
class FileInputBuffer;

namespace Divuvazov {
enum ScannerHandleType : std::uint32_t {
    SCANNER_FILE_HANDLE = 1,
    SCANNER_TEXT_HANDLE = 2,
};
}  // namespace Divuvazov

class ScannerHandle {
public:
    using LevelPtr = std::shared_ptr<ScannerInputBufferStack>;
    using BufferPtr = std::shared_ptr<ScannerInputBuffer>;

    ScannerHandle() : ScannerHandle(Divuvazov::SCANNER_FILE_HANDLE, nullptr) {}
    explicit ScannerHandle(Divuvazov::ScannerHandleType type) : ScannerHandle(type, nullptr) {}
    ScannerHandle(Divuvazov::ScannerHandleType type, const CmdArgsParser* parser);

    // Reading.
    unsigned char InputBufferQworkFront() const
    {
        if (!IsFileHandle()) {
            return TextBufferFront();
        }
        const ScannerInputBufferStack* top = TopLevel();
        return top == nullptr ? 0 : top->GetCurTopChr();
    }
    bool InputBufferQworkEmpty() const
    {
        if (!IsFileHandle()) {
            return textBuffer.empty();
        }
        const ScannerInputBufferStack* top = TopLevel();
        return top == nullptr || top->GetCurInputBuffer() == nullptr || top->GetCurTopChr() == 0;
    }
    // The current byte is a byte 0 that stands in a source file's text, not
    // the end of the input (an exhausted level has no current layer). Such a
    // byte also shows as InputBufferQworkEmpty; it can be consumed.
    bool AtNulByte() const
    {
        const ScannerInputBufferStack* top = IsFileHandle() ? TopLevel() : nullptr;
        return top != nullptr && top->GetCurInputBuffer() != nullptr && top->GetCurTopChr() == 0;
    }
    void InputBufferQworkPopFront()
    {
        // The common case: the current layer has the next byte.
        if (IsFileHandle()) {
            ScannerInputBufferStack* top = TopLevel();
            ScannerInputBuffer* layer = top == nullptr ? nullptr : top->GetCurInputBuffer().get();
            if (layer != nullptr && !layer->QworkEmpty()) {
                TakeQworkFront(*top, *layer);
                return;
            }
        }
        InputBufferQworkPopFrontSlow();
    }
    // Consumes the run of bytes that inRun accepts from the current one on,
    // handing the run to take piece by piece (a std::string_view each), just
    // as a loop of InputBufferQworkFront, take and InputBufferQworkPopFront
    // would, echo included; the first byte outside the run stays current.
    // The bytes queued in a file handle's current layer go in one piece.
    template <typename InRun, typename Take>
    void InputBufferTakeRun(InRun inRun, Take take)
    {
        InputBufferTakeRun(inRun, take, [inRun](std::string_view queued) {
            std::size_t n = 0;
            while (n < queued.size() && queued[n] != 0 && inRun(static_cast<unsigned char>(queued[n]))) {
                ++n;
            }
            return n;
        });
    }
    // The same, with runLength telling how many of the bytes queued in the
    // current layer the run takes: those inRun accepts up to the first it
    // refuses or the first byte 0 (a byte 0 ends the input as it becomes
    // current: it stays out), as the loop above finds them.
    template <typename InRun, typename Take, typename RunLength>
    void InputBufferTakeRun(InRun inRun, Take take, RunLength runLength)
    {
        while (!InputBufferQworkEmpty()) {
            const unsigned char c = InputBufferQworkFront();
            if (!inRun(c)) {
                return;
            }
            const char current = static_cast<char>(c);
            take(std::string_view(&current, 1));
            if (IsFileHandle()) {
                ScannerInputBufferStack* top = TopLevel();
                ScannerInputBuffer* layer = top->GetCurInputBuffer().get();
                const std::string_view queued = layer->QworkView();
                const std::size_t n = runLength(queued);
                if (n > 0) {
                    take(queued.substr(0, n));
                    if (outputBuffer != nullptr) {
                        outputBuffer->PutRun(queued.substr(0, n));
                    }
                    top->SetCurTopChr(static_cast<unsigned char>(queued[n - 1]));
                    layer->QworkPopFront(static_cast<unsigned int>(n));
                }
            }
            InputBufferQworkPopFront();
        }
    }
    // Copies the current character and up to max - 1 bytes after it, as far
    // as the current layer (a text handle: its queue) holds them, without
    // consuming anything: how many were copied (0 at the end of the input).
    std::size_t PeekBytes(unsigned char* out, std::size_t max) const;
    // Drops up to count waiting bytes, without echo; the current character stays.
    void InputBufferQworkPopFront(unsigned int count);
    void InputBufferPopFrontWithUpdatingQwork();
    unsigned char GetQworkFront() const;
    std::uint64_t GetQworkSize() const;
    void ReadRestOfQwork(std::vector<unsigned char>& out);
    // Gives the current character back to the input, to be read again; a
    // UTF-8 sequence that it starts goes back whole, so that it is read
    // again from one layer.
    void UnGetUchar();
    void InputBufferPushText(unsigned char c);
    void InputBufferPushText(const std::vector<unsigned char>& text);
    void InputBufferPushText(std::string_view text);
    void InputBufferPush();
    bool IsExpanded() const;
    void EnableExpanded();
    // The current character is one of a file's lines (not of a pushed text),
    // and the input is not exhausted.
    bool IsReadingFileLine() const;
    // The layer that the current character comes from (file handles; null
    // for a text handle): it changes when the layer has been read out.
    const void* ReadingLayerId() const { return IsFileHandle() ? CurrentLayer() : nullptr; }
    // builtName: the path as the include search built it (see
    // FileInputBufferLocation), when it is not the record's name.
    int FileInputBufferPush(FileInputBuffer* file, Divuvazov::FileBufferStatusType status, int pathIdx,
                            std::shared_ptr<FileInputBufferSmartLocNode> node,
                            const std::string* builtName = nullptr);
    // A string literal naming the file, escaped as a compiler escapes
    // __FILE__.
    static std::string QuoteFileName(const std::string& name);
    // Pushes the value of a dynamic built-in (__FILE__, __LINE__, ...).
    // __LINE__ is the line the input has reached, or *line when given.
    int PushPredefinedMacro(const Divuvazov::IdentifyInfo& info, const std::uint32_t* line = nullptr);
    // The line (as renumbered by "#line") that the input has reached.
    std::uint32_t CurrentModifiedLine() const;

    // The argument scanner's parenthesis index (BalancedTextIndex), while
    // the output is off. When the current character follows a "(" of the
    // current text layer and the layer's index (built on the first call for
    // a long text layer; isPlain as for BalancedTextIndex::Build) pairs it
    // with a ")", that index and the position of the "(" in its text.
    bool FindIndexedParen(bool (*isPlain)(unsigned char), const BalancedTextIndex*& index, std::size_t& open);
    // After FindIndexedParen: makes the byte at position pos of the index's
    // text current, the bytes before it taken (the output is off).
    void SkipToIndexed(std::size_t pos);
    // After FindIndexedParen: an argument read at position offset of the
    // index's text, length bytes. When a text equal to one of the arguments
    // remembered last is pushed (InputBufferPushText), its layer reads it
    // in the index's text and shares the index.
    void RememberIndexedArgument(std::size_t offset, std::size_t length);

    // Levels and state.
    void Init();
    void ScannerHandleSave();
    void ScannerHandleRestore();
    void ResetScannerHandle();
    void InputBufferStackTracePush(LevelPtr level) { levels.push_back(std::move(level)); }
    void InputBufferStackTracePop();
    LevelPtr InputBufferStackTraceTop() const { return levels.empty() ? nullptr : levels.back(); }
    bool InputBufferStackTraceEmpty() const { return levels.empty(); }
    void InputBufferStackTraceClear() { levels.clear(); }
    // File layers among the top level's covered layers; -1 without a level.
    int GetNestLevel() const;

    const BufferPtr& GetCurScannerFileInputBuffer() const { return curFileBuffer; }
    void SetCurScannerFileInputBuffer(BufferPtr buffer) { curFileBuffer = std::move(buffer); }

    std::uint64_t GetScannerCounter() const { return counter; }
    void IncScannerCounter() { ++counter; }
    void SetScannerCounter(std::uint64_t value) { counter = value; }

    std::uint32_t GetScannerHandleType() const { return handleType; }
    void SetScannerHandleType(std::uint32_t type) { handleType = type; }
    const CmdArgsParser* GetArgsParser() const { return argsParser; }
    ScannerOutputBuffer* GetScannerOutputBuffer() const { return outputBuffer; }
    void SetScannerOutputBuffer(ScannerOutputBuffer* buffer) { outputBuffer = buffer; }
    void SetScannerErrCode(int code) { errCode = code; }
    int GetScannerErrCode() const { return errCode; }

    void IfStackPush(unsigned long entry) { ifStack.push_back(entry); }
    void IfStackPop();
    std::uint64_t IfStackTop() const { return ifStack.empty() ? 0 : ifStack.back(); }
    std::size_t IfStackSize() const { return ifStack.size(); }
    void IfStackClear() { ifStack.clear(); }

    // The include trace holds pointers into locations owned elsewhere (the
    // trace nodes); front = top.
    void IncludeTracePush(FileInputBufferLocation* loc) { includeTrace.push_front(loc); }
    void IncludeTracePop();
    FileInputBufferLocation* IncludeTraceTop() const { return includeTrace.empty() ? nullptr : includeTrace.front(); }
    bool IncludeTraceEmpty() const { return includeTrace.empty(); }
    void SetCoveredIncludeTrace(const std::shared_ptr<FileInputBufferSmartLocNode>& node);

    void SetCoveredFileBufferLoc(const FileInputBufferLocation& loc);
    FileInputBufferLocation& GetCoveredFileBufferLoc() { return coveredLoc; }
    void SetLastFileBufferLoc(const FileInputBufferLocation& loc);
    FileInputBufferLocation& GetLastFileBufferLoc() { return lastLoc; }
    void EnableLastFileBufferLoc() { flags |= LAST_LOC_ENABLED; }
    void DisableLastFileBufferLoc() { flags &= ~LAST_LOC_ENABLED; }
    bool IsLastFileBufferLocEnabled() const { return (flags & LAST_LOC_ENABLED) != 0; }
    void ResetLastFileBufferLoc();

    int CheckCyclicInclusionHeaderFile(FileInputBuffer* file, int pathIdx) const;
    int CheckSpecialCyclicInclusionHeaderFile(FileInputBuffer* file) const;
    // Forgets the repeated-request record of CheckSpecialCyclicInclusionHeaderFile,
    // which otherwise lives as long as the process: a subject of the C
    // interface starts its run with a fresh record.
    static void ResetSpecialCyclicInclusionRecord();
    // The same, for tests.
    static void ResetSpecialCyclicInclusionRecordForTest();

    void InputBufferPop();

    // Text handle input.
    void ReadRestOfTextBuffer(std::vector<unsigned char>& out) const;
    void ReadRestOfTextBuffer(std::queue<unsigned char>& out) const;
    void TextBufferPushBack(const std::vector<unsigned char>& text);
    void TextBufferPushBack(unsigned char c) { textBuffer.push_back(c); }
    void TextBufferPushFront(unsigned char c) { textBuffer.push_front(c); }
    void TextBufferPushFront(const std::vector<unsigned char>& text);
    bool TextBufferEmpty() const { return textBuffer.empty(); }
    unsigned char TextBufferFront() const { return textBuffer.empty() ? 0 : textBuffer.front(); }
    void TextBufferPopFront();

private:
    static constexpr std::uint64_t LAST_LOC_ENABLED = 0x1;

    bool IsFileHandle() const { return handleType == Divuvazov::SCANNER_FILE_HANDLE; }
    ScannerInputBufferStack* TopLevel() const { return levels.empty() ? nullptr : levels.back().get(); }
    ScannerInputBuffer* CurrentLayer() const;
    // Makes the front byte of the current layer current and echoes it.
    void TakeQworkFront(ScannerInputBufferStack& level, ScannerInputBuffer& layer)
    {
        const unsigned char c = layer.QworkFront();
        level.SetCurTopChr(c);
        layer.QworkPopFront();
        if (outputBuffer != nullptr) {
            outputBuffer->Put(c);
        }
    }
    // InputBufferQworkPopFront past the end of the current layer's queue.
    void InputBufferQworkPopFrontSlow();

    // The levels, the top one last, and the layers and levels done with.
    std::vector<LevelPtr> levels;
    ScannerInputBufferPool pool;
    const CmdArgsParser* argsParser = nullptr;
    ScannerOutputBuffer* outputBuffer = nullptr;  // not owned
    BufferPtr curFileBuffer;
    std::uint32_t handleType = Divuvazov::SCANNER_FILE_HANDLE;
    int errCode = 0;
    std::uint64_t counter = 0;
    std::uint64_t flags = 0;
    std::vector<std::uint64_t> ifStack;
    std::deque<unsigned char> textBuffer;
    // The arguments RememberIndexedArgument was told of last, newest last.
    struct IndexedArgument {
        std::shared_ptr<const BalancedTextIndex> index;
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    static constexpr std::size_t MAX_INDEXED_ARGUMENTS = 16;
    std::vector<IndexedArgument> indexedArguments;
    std::list<FileInputBufferLocation*> includeTrace;
    FileInputBufferLocation coveredLoc;
    FileInputBufferLocation lastLoc;
};

#endif /* DIVUVAZOV_SCANNERHANDLE_H */

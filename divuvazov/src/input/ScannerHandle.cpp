/*
 * Feeds characters to a scanner from a stack of input layers, or from one text buffer when the
 * handle is not of the file kind. Files, macro texts and characters put back each become a layer;
 * reading drains the top one, refills a file layer line by line, and pops a spent layer to resume
 * the one beneath. Layers belong to levels, and a new level hides the input below it until it is
 * popped. Pushing and popping files also writes line marks and updates curFileBuffer, which the
 * cyclic checks and predefined macros consult. Init has to give a file handle its first level
 * before a push takes effect.
 */
#include "input/ScannerHandle.h"

#include <cstring>
#include <string>

#include "base/DivuvazovLog.h"
#include "base/IdentifyDateTime.h"
#include "base/Utf8Chars.h"
#include "input/FileInputBuffer.h"
#include "input/ScannerOutputBuffer.h"

namespace {
// gcc's limit on the depth of includes: a file that is already open in the
// chain of includes (at the same search position) is refused as a cyclic
// inclusion once the chain holds this many files. Below it, a header may
// come back into its own chain, as headers do that include their
// sub-headers after their guard's #endif (boost/predef/os/bsd.h).
constexpr int MAX_INCLUDE_DEPTH = 200;
// Consecutive requests for one file from one line come from a file that
// includes itself: they are refused no earlier than the depth limit.
constexpr int MAX_REPEATED_REQUESTS = MAX_INCLUDE_DEPTH;

// The line of the "#include" being handled: the including layer has already
// moved on to the line after it.
int IncludeLine(const ScannerHandle::BufferPtr& layer)
{
    return static_cast<int>(layer->GetFileInputBufferLoction().GetOriLineNum() - 1);
}

}  // namespace

// Makes a string literal that reads back as the name: a"b\c becomes "a\"b\\c". A line break is
// written as \n, which keeps the literal on one line.
std::string ScannerHandle::QuoteFileName(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

namespace {

// What CheckSpecialCyclicInclusionHeaderFile remembers of the requests before:
// shared by every handle of the process and kept from one run to the next.
struct RepeatedRequest {
    std::string fileName;
    // Line of the include that made the request, or 0 when no file was open.
    int line = 0;
    // Repeats after the first request, so a first request leaves 0.
    int count = 0;
};

// Returns a reference, so even a const method of a handle changes the shared record in place.
RepeatedRequest& LastRequest()
{
    static RepeatedRequest last;
    return last;
}
}  // namespace

ScannerHandle::ScannerHandle(Divuvazov::ScannerHandleType type, const CmdArgsParser* parser)
    : argsParser(parser), handleType(type)
{
}

// The pointer is borrowed from the level. Code that pops the layer and still needs it must hold
// the shared pointer, as InputBufferPop does.
ScannerInputBuffer* ScannerHandle::CurrentLayer() const
{
    ScannerInputBufferStack* top = TopLevel();
    return top == nullptr ? nullptr : top->GetCurInputBuffer().get();
}

void ScannerHandle::InputBufferQworkPopFrontSlow()
{
    if (!IsFileHandle()) {
        TextBufferPopFront();
        return;
    }
    ScannerInputBufferStack* top = TopLevel();
    if (top == nullptr || top->GetCurInputBuffer() == nullptr) {
        return;
    }
    InputBufferPopFrontWithUpdatingQwork();
}

// Drops bytes without making the next one current, and without crossing into the layer beneath. A
// text handle stops early when its buffer runs out.
void ScannerHandle::InputBufferQworkPopFront(unsigned int count)
{
    if (!IsFileHandle()) {
        for (unsigned int i = 0; i < count && !textBuffer.empty(); ++i) {
            textBuffer.pop_front();
        }
        return;
    }
    if (ScannerInputBuffer* layer = CurrentLayer()) {
        layer->QworkPopFront(count);
    }
}

// Makes the next character current, going down the layers until one has a byte. Each turn takes a
// byte and ends, reads a line into a file layer, or pops a spent layer. After the last byte of a
// macro text, for instance, its layer is popped and reading goes on in the layer it covered.
void ScannerHandle::InputBufferPopFrontWithUpdatingQwork()
{
    ScannerInputBufferStack* top = TopLevel();
    if (top == nullptr) {
        return;
    }
    for (;;) {
        // InputBufferPop below keeps the layer alive while it needs it.
        ScannerInputBuffer* layer = top->GetCurInputBuffer().get();
        if (layer == nullptr) {
            // Zero as the current character stands for a level with no input left.
            top->SetCurTopChr(0);
            return;
        }
        if (!layer->QworkEmpty()) {
            TakeQworkFront(*top, *layer);
            return;
        }
        if (layer->IsScannerFileBuffer() && !layer->RemanentEmpty()) {
            // The queue is tested again afterwards, so a line that yields no bytes just leads to
            // the next read.
            layer->ReadLine();
            continue;
        }
        // Exhausted: the counters move past the last line, then the layer goes.
        FileInputBufferLocation& loc = layer->GetFileInputBufferLoction();
        // InputBufferPop saves and prints this location, so the counters must move before it runs.
        // If the record line was 10, both it and the logical line become 11.
        loc.IncLineNum();
        loc.SetSlashLineNum(loc.GetOriRecordLineNum());
        InputBufferPop();
    }
}

unsigned char ScannerHandle::GetQworkFront() const
{
    if (!IsFileHandle()) {
        return TextBufferFront();
    }
    ScannerInputBuffer* layer = CurrentLayer();
    return layer == nullptr ? 0 : layer->QworkFront();
}

// Counts what the top layer has queued, leaving out the unread lines of its file and the layers
// beneath.
std::uint64_t ScannerHandle::GetQworkSize() const
{
    if (!IsFileHandle()) {
        return textBuffer.size();
    }
    ScannerInputBuffer* layer = CurrentLayer();
    return layer == nullptr ? 0 : layer->GetQworkSize();
}

void ScannerHandle::ReadRestOfQwork(std::vector<unsigned char>& out)
{
    if (!IsFileHandle()) {
        // This only copies: a text handle still holds its text after the call.
        ReadRestOfTextBuffer(out);
        return;
    }
    ScannerInputBufferStack* top = TopLevel();
    if (top == nullptr || top->GetCurInputBuffer() == nullptr) {
        return;
    }
    top->GetCurInputBuffer()->QworkMoveTo(out);
    // The queued text has gone to out, so the reader is left standing on a newline, as at the end
    // of a line.
    top->SetCurTopChr('\n');
}

// Finds the "(" just read in an index of matching parentheses over the layer's text, so that a
// caller can jump through the argument with SkipToIndexed. It applies to text layers only, and not
// while output is on. On false, index and open are untouched and the caller has to read on byte by
// byte.
bool ScannerHandle::FindIndexedParen(bool (*isPlain)(unsigned char), const BalancedTextIndex*& index,
                                     std::size_t& open)
{
    if (!IsFileHandle() || (outputBuffer != nullptr && outputBuffer->IsOutput())) {
        return false;
    }
    ScannerInputBufferStack* top = TopLevel();
    ScannerInputBuffer* layer = top == nullptr ? nullptr : top->GetCurInputBuffer().get();
    if (layer == nullptr || layer->IsScannerFileBuffer()) {
        return false;
    }
    // An index built here covers this layer's own text from its start, hence base 0. A layer that
    // borrowed its text can have another base.
    if (!layer->ParenIndexTried()) {
        layer->SetParenIndex(BalancedTextIndex::Build(layer->WorkText(), isPlain), 0);
    }
    const BalancedTextIndex* found = layer->ParenIndex();
    // The current character is the last byte taken from the layer, the "("
    // the one before it.
    const std::size_t taken = layer->WorkTaken();
    if (found == nullptr || taken < 2 || taken > layer->WorkText().size()) {
        return false;
    }
    const std::string_view work = layer->WorkText();
    // With base 100 and 7 bytes taken, the "(" is byte 5 of the layer and 105 in the index's text;
    // the current character is at 106.
    const std::size_t paren = layer->ParenIndexBase() + taken - 2;
    // The positions mean something only if the layer's bytes agree with the character in hand, so
    // both are compared. A "(" without a partner offers no place to jump to.
    if (work[taken - 2] != '(' || static_cast<unsigned char>(work[taken - 1]) != top->GetCurTopChr() ||
        found->Close(paren) == BalancedTextIndex::NO_MATCH) {
        return false;
    }
    index = found;
    open = paren;
    return true;
}

// Makes the byte at pos, counted in the index's text, the current character; a pos at or before
// the current one changes nothing. The current layer must be the one on which FindIndexedParen
// succeeded.
void ScannerHandle::SkipToIndexed(std::size_t pos)
{
    ScannerInputBuffer* layer = CurrentLayer();
    const std::size_t current = layer->ParenIndexBase() + layer->WorkTaken() - 1;
    // From 106 to 110, three bytes (107 to 109) are dropped here, and the ordinary pop below then
    // makes 110 current. For pos 107 the pop alone is enough.
    if (pos > current + 1) {
        layer->QworkPopFront(static_cast<unsigned int>(pos - current - 1));
    }
    if (pos > current) {
        InputBufferQworkPopFront();
    }
}

void ScannerHandle::RememberIndexedArgument(std::size_t offset, std::size_t length)
{
    // The oldest entry is at the front and makes room for the new one, which bounds both the
    // memory held and the search in InputBufferPushText.
    if (indexedArguments.size() == MAX_INDEXED_ARGUMENTS) {
        indexedArguments.erase(indexedArguments.begin());
    }
    // The entry shares the index, so its text can still be borrowed once the layer is gone. offset
    // counts in the index's text, not in the layer's.
    indexedArguments.push_back({CurrentLayer()->SharedParenIndex(), offset, length});
}

// Copies the current character and those after it without taking them, and returns how many were
// copied. A file handle stops at the end of the top layer's queue, so the result can be below max
// although more input follows.
std::size_t ScannerHandle::PeekBytes(unsigned char* out, std::size_t max) const
{
    if (max == 0 || InputBufferQworkEmpty()) {
        return 0;
    }
    out[0] = InputBufferQworkFront();
    std::size_t n = 1;
    if (!IsFileHandle()) {
        // A text handle's current character is still textBuffer[0], so copying goes on at 1. A
        // file handle's has already left the queue, so its copy below starts at queued[0].
        for (; n < max && n < textBuffer.size(); ++n) {
            out[n] = textBuffer[n];
        }
        return n;
    }
    if (const ScannerInputBuffer* layer = CurrentLayer()) {
        const std::string_view queued = layer->QworkView();
        for (std::size_t i = 0; n < max && i < queued.size(); ++i) {
            out[n++] = static_cast<unsigned char>(queued[i]);
        }
    }
    return n;
}

// Puts the current character back as a layer of its own, for the next pop to return again. A text
// handle needs nothing done, as its current character never left the buffer.
void ScannerHandle::UnGetUchar()
{
    ScannerInputBuffer* layer = IsFileHandle() ? CurrentLayer() : nullptr;
    if (layer == nullptr) {
        return;
    }
    const unsigned char c = TopLevel()->GetCurTopChr();
    if (Utf8::IsLeadByte(c)) {
        // Its continuation bytes go back with it.
        const std::string_view queued = layer->QworkView();
        // The bytes are copied out first because queued is a view into the queue that is popped
        // below. With E2 current and 82 AC queued, n reaches 3, two bytes are popped and all three
        // go back in one layer. A lead byte with no continuation byte behind it goes back alone.
        char sequence[4] = {static_cast<char>(c)};
        std::size_t n = 1;
        while (n < sizeof sequence && n - 1 < queued.size() &&
               (static_cast<unsigned char>(queued[n - 1]) & 0xC0) == 0x80) {
            sequence[n] = queued[n - 1];
            ++n;
        }
        if (n > 1) {
            layer->QworkPopFront(static_cast<unsigned int>(n - 1));
            InputBufferPushText(std::string_view(sequence, n));
            return;
        }
    }
    InputBufferPushText(c);
}

// On a text handle this byte joins the back of the buffer, whereas the two overloads below put
// their text in front.
void ScannerHandle::InputBufferPushText(unsigned char c)
{
    if (!IsFileHandle()) {
        textBuffer.push_back(c);
        return;
    }
    // The text gets its own layer, so what the covered layer has queued stays as it is and is read
    // after it.
    InputBufferPush();
    if (ScannerInputBuffer* layer = CurrentLayer()) {
        layer->QworkPush(c);
    }
}

void ScannerHandle::InputBufferPushText(const std::vector<unsigned char>& text)
{
    if (!IsFileHandle()) {
        TextBufferPushFront(text);
        return;
    }
    InputBufferPush();
    if (ScannerInputBuffer* layer = CurrentLayer()) {
        layer->QworkPush(text);
    }
}

void ScannerHandle::InputBufferPushText(std::string_view text)
{
    if (!IsFileHandle()) {
        TextBufferPushFront(std::vector<unsigned char>(text.begin(), text.end()));
        return;
    }
    InputBufferPush();
    ScannerInputBuffer* layer = CurrentLayer();
    if (layer == nullptr) {
        return;
    }
    // The text of an argument read through a parenthesis index is read
    // where it stands, and shares the index. An argument passed on as a view
    // into the index's text is known by its address alone.
    if (text.size() >= BalancedTextIndex::MIN_INDEXED_SIZE) {
        // Searches from the newest entry back. The lengths must agree before memcmp runs, since it
        // reads that many bytes on both sides; an equal address spares the comparison.
        for (auto it = indexedArguments.rbegin(); it != indexedArguments.rend(); ++it) {
            const char* at = it->index->Text().data() + it->offset;
            if (it->length == text.size() && (at == text.data() || std::memcmp(at, text.data(), text.size()) == 0)) {
                layer->QworkBorrow(it->index, it->offset, it->length);
                return;
            }
        }
    }
    layer->QworkPush(text.data(), text.size());
}

// Covers the current layer with an empty one. Without a level nothing is pushed, which is why
// callers test CurrentLayer afterwards.
void ScannerHandle::InputBufferPush()
{
    ScannerInputBufferStack* top = TopLevel();
    if (top == nullptr) {
        return;
    }
    BufferPtr layer = pool.TakeLayer();
    if (top->GetCurInputBuffer() != nullptr) {
        top->InputBufferStackPush(top->GetCurInputBuffer());
    } else {
        // A first layer covers nothing and marks the level as having its root; FileInputBufferPush
        // takes later files on that level for includes.
        top->SetRootScannerBuffer();
    }
    top->SetCurInputBuffer(std::move(layer));
}

bool ScannerHandle::IsExpanded() const
{
    ScannerInputBuffer* layer = CurrentLayer();
    return layer != nullptr && layer->IsMacroExpanded();
}

void ScannerHandle::EnableExpanded()
{
    if (ScannerInputBuffer* layer = CurrentLayer()) {
        layer->SetBufferMask(layer->GetBufferMask() | Divuvazov::BUFFER_MACRO_EXPANDED);
    }
}

bool ScannerHandle::IsReadingFileLine() const
{
    const ScannerInputBuffer* layer = CurrentLayer();
    return IsFileHandle() && layer != nullptr && layer->IsScannerFileBuffer() && !InputBufferQworkEmpty();
}

// Opens file as a new layer, once two checks against endless inclusion have passed, and announces
// it in the output. Returns -1 for a missing or refused file, with nothing pushed, and 0
// otherwise, even when there is no level to push on.
int ScannerHandle::FileInputBufferPush(FileInputBuffer* file, Divuvazov::FileBufferStatusType status, int pathIdx,
                                       std::shared_ptr<FileInputBufferSmartLocNode> node,
                                       const std::string* builtName)
{
    if (TopLevel() == nullptr) {
        return 0;
    }
    if (file == nullptr) {
        return -1;
    }
    // Both checks have to run before the push: they take the include's line from curFileBuffer,
    // which until then is still the includer.
    if (CheckCyclicInclusionHeaderFile(file, pathIdx) != 0) {
        return -1;
    }
    // The first file of a fresh level is the run's source file, not an
    // include request: it neither counts as a repeat nor fails as one, so
    // one source can be preprocessed any number of times in a process.
    bool includeRequest = TopLevel()->HasRootScannerBuffer();
    // includeRequest is read before InputBufferPush, which sets the root mark itself. Tested first
    // here, it also keeps a source file from changing the shared repeat record.
    if (includeRequest && CheckSpecialCyclicInclusionHeaderFile(file) != 0) {
        return -1;
    }
    InputBufferPush();
    BufferPtr layer = TopLevel()->GetCurInputBuffer();
    layer->SetIncludeTraceList(std::move(node));
    layer->FileInputBufferAdd(file, status, pathIdx, builtName);
    curFileBuffer = layer;

    FileInputBufferLocation& loc = layer->GetFileInputBufferLoction();
    if (outputBuffer != nullptr) {
        outputBuffer->SetOutputStatus(Divuvazov::OUT_FILE_ENTER);
        // Line 2 makes the marker read "# 1 <file> 1".
        outputBuffer->PutLineMark(2, outputBuffer->GetLocFileName(loc), loc.IsSysFile());
    }
    // lastLoc is a copy that stands in for the open file when curFileBuffer is null, so it is
    // renewed at each change of file.
    SetLastFileBufferLoc(loc);
    DisableLastFileBufferLoc();
    return 0;
}

std::uint32_t ScannerHandle::CurrentModifiedLine() const
{
    const FileInputBufferLocation& loc =
        curFileBuffer != nullptr ? curFileBuffer->GetFileInputBufferLoction() : lastLoc;
    return loc.GetModifiedLineNum();
}

// Pushes the macro's text as input to be read next. With no file in the location it returns 0 and
// pushes nothing; a type without a case below gives -1.
int ScannerHandle::PushPredefinedMacro(const Divuvazov::IdentifyInfo& info, const std::uint32_t* line)
{
    const FileInputBufferLocation& loc =
        curFileBuffer != nullptr ? curFileBuffer->GetFileInputBufferLoction() : lastLoc;
    if (loc.GetFileBuffer() == nullptr) {
        return 0;
    }
    std::string value;
    switch (info.typeMask & Divuvazov::IDENTIFY_DYNAMIC_BITS) {
        case Divuvazov::IDENTIFY_FILE:
            // Uses the modified name, whereas the timestamp below needs the original one to find
            // the file on disk.
            value = QuoteFileName(loc.GetModifiedFileName());
            break;
        case Divuvazov::IDENTIFY_LINE:
            // A line passed in wins over the one the reader has reached by now.
            value = std::to_string(line != nullptr ? *line : loc.GetModifiedLineNum());
            break;
        case Divuvazov::IDENTIFY_COUNTER:
            // After ResetScannerHandle the first use gives 0, the next 1.
            value = std::to_string(counter);
            ++counter;
            break;
        case Divuvazov::IDENTIFY_TIMESTAMP:
            // The modification time of the file being read.
            value = Divuvazov::BuiltinTimestampOfFile(loc.GetOriFileName());
            break;
        default:
            DIVUVAZOV_ERROR("Error IdType Mask");
            return -1;
    }
    InputBufferPushText(std::vector<unsigned char>(value.begin(), value.end()));
    return 0;
}

void ScannerHandle::Init()
{
    if (IsFileHandle()) {
        levels.push_back(pool.TakeLevel());
    }
}

// A fresh level lets a text be read to its end without running on into the input below, since
// popping stops where the level ends. Each call needs its ScannerHandleRestore.
void ScannerHandle::ScannerHandleSave()
{
    levels.push_back(pool.TakeLevel());
}

void ScannerHandle::ScannerHandleRestore()
{
    InputBufferStackTracePop();
}

// Levels are dropped here, not given to the pool. The repeat record shared by the process,
// includeTrace and the saved locations keep their values.
void ScannerHandle::ResetScannerHandle()
{
    levels.clear();
    curFileBuffer.reset();
    errCode = 0;
    counter = 0;
    ifStack.clear();
    textBuffer.clear();
    indexedArguments.clear();
}

void ScannerHandle::InputBufferStackTracePop()
{
    if (!levels.empty()) {
        pool.GiveLevel(std::move(levels.back()));
        levels.pop_back();
    }
}

// Counts the files of the top level only; -1 means that there is no level at all.
int ScannerHandle::GetNestLevel() const
{
    ScannerInputBufferStack* top = TopLevel();
    return top == nullptr ? -1 : top->GetFileInputBufferCnt();
}

void ScannerHandle::IfStackPop()
{
    if (!ifStack.empty()) {
        ifStack.pop_back();
    }
}

void ScannerHandle::IncludeTracePop()
{
    if (!includeTrace.empty()) {
        includeTrace.pop_front();
    }
}

// Walks from node up to the source file, so the innermost include comes first. The entries point
// into the nodes, which must therefore outlive them, and they join behind what includeTrace still
// holds.
void ScannerHandle::SetCoveredIncludeTrace(const std::shared_ptr<FileInputBufferSmartLocNode>& node)
{
    for (FileInputBufferSmartLocNode* n = node.get(); n != nullptr; n = n->GetParent().get()) {
        includeTrace.push_back(&n->GetFileInputBufferLoc());
    }
}

void ScannerHandle::SetCoveredFileBufferLoc(const FileInputBufferLocation& loc)
{
    coveredLoc = loc;
    coveredLoc.SetFirstPrint(false);
}

void ScannerHandle::SetLastFileBufferLoc(const FileInputBufferLocation& loc)
{
    lastLoc = loc;
    lastLoc.SetFirstPrint(false);
}

void ScannerHandle::ResetLastFileBufferLoc()
{
    DisableLastFileBufferLoc();
    lastLoc.ResetFileInputBufferLoc();
}

int ScannerHandle::CheckCyclicInclusionHeaderFile(FileInputBuffer* file, int pathIdx) const
{
    std::string name = file->GetFileName();
    int covered = 0;
    int depth = 0;
    // All levels are counted, because a file can be open beneath a level pushed for a rescan.
    for (const LevelPtr& level : levels) {
        covered += level->TraverseScannerInputBuffers(name, pathIdx);
        depth += level->GetFileInputBufferCnt();
    }
    // A file already in the chain passes with 199 files open and is refused with 200. One that is
    // not in the chain passes at any depth.
    if (covered == 0 || depth < MAX_INCLUDE_DEPTH) {
        return 0;
    }
    if (curFileBuffer != nullptr) {
        DIVUVAZOV_ERROR("\nFile %s cyclic inclusion in:\n\t%s:%d\n", name.c_str(),
                        curFileBuffer->GetFileInputBufferLoction().GetOriFileName().c_str(),
                        IncludeLine(curFileBuffer));
    } else {
        DIVUVAZOV_ERROR("Header file %s cyclic inclusion.", name.c_str());
    }
    return -1;
}

int ScannerHandle::CheckSpecialCyclicInclusionHeaderFile(FileInputBuffer* file) const
{
    RepeatedRequest& last = LastRequest();
    std::string name = file->GetFileName();
    bool repeat = name == last.fileName;
    // With no file open there is no line to compare, and the name alone decides.
    if (repeat && curFileBuffer != nullptr) {
        repeat = IncludeLine(curFileBuffer) == last.line;
    }
    if (repeat) {
        ++last.count;
    } else {
        last.count = 0;
        last.fileName = name;
        last.line = curFileBuffer != nullptr ? IncludeLine(curFileBuffer) : 0;
    }
    // The first request sets count to 0, so 200 repeats pass and the 202nd request in a row is
    // refused. A different file or line in between starts the count again.
    if (last.count <= MAX_REPEATED_REQUESTS) {
        return 0;
    }
    if (curFileBuffer != nullptr) {
        DIVUVAZOV_ERROR("Special header file %s cyclic inclusion in: %s:%d", name.c_str(),
                        curFileBuffer->GetFileInputBufferLoction().GetOriFileName().c_str(),
                        IncludeLine(curFileBuffer));
    } else {
        DIVUVAZOV_ERROR("Special header file %s cyclic inclusion.", name.c_str());
    }
    return -1;
}

// Without this, a run could inherit the count that an earlier one in the same process left behind.
void ScannerHandle::ResetSpecialCyclicInclusionRecord()
{
    LastRequest() = RepeatedRequest();
}

void ScannerHandle::ResetSpecialCyclicInclusionRecordForTest()
{
    ResetSpecialCyclicInclusionRecord();
}

// Ends the current layer and resumes the one it covered. A file layer first records its location,
// writes its closing line mark and passes on its include guard. The last layer of a level has
// nothing to resume, so the level is left empty.
void ScannerHandle::InputBufferPop()
{
    ScannerInputBufferStack* top = TopLevel();
    if (top == nullptr || top->GetCurInputBuffer() == nullptr) {
        return;
    }
    // This share keeps the layer alive while loc, a reference into it, is in use; the level lets
    // go of the layer before the function ends. That is also why the layer is given to the pool
    // last.
    BufferPtr layer = top->GetCurInputBuffer();
    FileInputBufferLocation& loc = layer->GetFileInputBufferLoction();
    if (!top->InputBufferStackEmpty()) {
        if (layer->IsScannerFileBuffer()) {
            if (layer == curFileBuffer) {
                // From here on the includer is the open file for messages and predefined macros.
                curFileBuffer = top->FindNextScannerFileInputBuffer();
            }
            SetLastFileBufferLoc(loc);
            if (outputBuffer != nullptr) {
                outputBuffer->PutLineMark(outputBuffer->GetLocFileLine(loc), outputBuffer->GetLocFileName(loc),
                                          loc.IsSysFile());
                outputBuffer->SetOutputStatus(Divuvazov::OUT_FILE_RETURN);
            }
            DisableLastFileBufferLoc();
            // The whole file lay inside its include guard: remember the guard.
            if (!layer->IncludeSentryEmpty() && !layer->IsTokensScanned() && loc.GetFileBuffer() != nullptr) {
                // The layer goes back to the pool, but the file record lasts, so the guard must be
                // stored there to be known at the next include.
                loc.GetFileBuffer()->SetIncludeSentry(layer->IncludeSentry());
            }
        }
        top->ResumeCoveredBuffer();
        pool.GiveLayer(std::move(layer));
        return;
    }
    // The level's last layer: the source file, or a text being rescanned.
    if (layer->IsScannerFileBuffer() && outputBuffer != nullptr) {
        // No includer is returned to, so no line mark is written; the output just keeps the final
        // location.
        outputBuffer->SetLastFileLoc(loc);
    }
    // The loop in InputBufferPopFrontWithUpdatingQwork finds no layer on its next turn and stops.
    top->SetCurInputBuffer(nullptr);
    top->SetCurTopChr(0);
    if (layer == curFileBuffer) {
        curFileBuffer.reset();
    }
    pool.GiveLayer(std::move(layer));
}

void ScannerHandle::ReadRestOfTextBuffer(std::vector<unsigned char>& out) const
{
    out.insert(out.end(), textBuffer.begin(), textBuffer.end());
}

void ScannerHandle::ReadRestOfTextBuffer(std::queue<unsigned char>& out) const
{
    for (unsigned char c : textBuffer) {
        out.push(c);
    }
}

void ScannerHandle::TextBufferPushBack(const std::vector<unsigned char>& text)
{
    textBuffer.insert(textBuffer.end(), text.begin(), text.end());
}

// The block goes in as a whole and keeps its order: "ab" put before "cd" gives "abcd", where
// pushing single bytes to the front would give "bacd".
void ScannerHandle::TextBufferPushFront(const std::vector<unsigned char>& text)
{
    textBuffer.insert(textBuffer.begin(), text.begin(), text.end());
}

void ScannerHandle::TextBufferPopFront()
{
    // pop_front on an empty container is undefined, so the test has to stay.
    if (!textBuffer.empty()) {
        textBuffer.pop_front();
    }
}

// Skipping a conditional group that is not taken: reading on without output
// and expansion to the block's next taken group or its "#endif", keeping the
// block's record, the nesting of the groups inside and the platform of the
// names defined there.
#include <map>
#include <string>
#include <vector>

#include "directives/CondIfStack.h"
#include "directives/CondMacroBlock.h"
#include "directives/ScanningScheduler.h"
#include "directives/ScanningSchedulerCondLog.h"
#include "directives/ScanningSchedulerSkipText.h"
#include "lex/TokenScanner.h"

namespace {

using namespace CondIfStack;

bool IsUntakenGroup(std::uint64_t entry)
{
    return entry == 0 || entry == IF_OPEN_GROUP;
}

}  // namespace

std::uint32_t ScanningScheduler::GetCondMacroType(const std::string& name)
{
    // Built once per process, on first use; read-only afterwards.
    static const std::map<std::string, std::uint32_t> kinds = {
        {"if", Divuvazov::MACRO_TYPE_IF},
        {"ifdef", Divuvazov::MACRO_TYPE_IFDEF},
        {"ifndef", Divuvazov::MACRO_TYPE_IFNDEF},
        {"elif", Divuvazov::MACRO_TYPE_ELIF},
        {"elifdef", Divuvazov::MACRO_TYPE_ELIF},
        {"elifndef", Divuvazov::MACRO_TYPE_ELIF},
        {"else", Divuvazov::MACRO_TYPE_ELSE},
        {"endif", Divuvazov::MACRO_TYPE_ENDIF},
        {"error", Divuvazov::MACRO_TYPE_ERROR},
        {"warning", Divuvazov::MACRO_TYPE_WARNING},
        {"define", Divuvazov::MACRO_TYPE_DEFINE},
        {"undef", Divuvazov::MACRO_TYPE_UNDEF},
    };
    auto kind = kinds.find(name);
    return kind == kinds.end() ? Divuvazov::MACRO_TYPE_OTHER : kind->second;
}

int ScanningScheduler::SkipFalseCondMacro(TokenScanner* scanner)
{
    ScannerHandle& handle = *scanner->GetHandle();
    const std::uint64_t level = handle.IfStackSize();

    // The line that started the skip may still hold text after its last token.
    if (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE && scanner->GetCurToken() != Divuvazov::TOKEN_EOF) {
        CondSkipText::SkipRestOfLine(handle);
    }
    while (!CondSkipText::AtInputEnd(handle)) {
        // The skipped block's file has ended: its "#endif" is missing.
        if (!openBlocks.empty() && !InnermostBlockInCurrentFile(handle)) {
            return -1;
        }
        if (!CondSkipText::SkipBlanks(handle)) {
            CondSkipText::SkipRestOfLine(handle);
            continue;
        }
        if (CondSkipText::AtInputEnd(handle)) {
            break;
        }
        const unsigned char c = handle.InputBufferQworkFront();
        if (c != '#') {
            CondSkipText::SkipRestOfLine(handle);
            continue;
        }
        // A failure in the directive names its line.
        const Divuvazov::ScannerPlaceHold hold(directivePlace, Divuvazov::PlaceOf(handle));
        handle.InputBufferQworkPopFront();
        // Tells afterwards whether the directive's reading ended its line.
        scanner->SetCurToken(Divuvazov::TOKEN_OTHER);
        const int rc = CheckCondMacroValid(scanner, level);
        if (rc == 1) {
            return 0;
        }
        if (rc == -1) {
            return -1;
        }
        if (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE && scanner->GetCurToken() != Divuvazov::TOKEN_EOF) {
            CondSkipText::SkipRestOfLine(handle);
        }
    }
    if (!openBlocks.empty() && openBlocks.back().GetBlockStatus() == Divuvazov::BLOCK_CLOSED) {
        return 0;
    }
    COND_ERROR("not endif finished! BlockStatus is: %d",
               openBlocks.empty() ? 0 : static_cast<int>(openBlocks.back().GetBlockStatus()));
    if (!openBlocks.empty()) {
        ReportUnclosedBlock(openBlocks.back());
    }
    return -1;
}

int ScanningScheduler::CheckCondMacroValid(TokenScanner* scanner, std::uint64_t level)
{
    ScannerHandle& handle = *scanner->GetHandle();
    const std::string name = CondSkipText::ReadDirectiveName(handle);
    if (name.empty()) {
        return 0;  // a null directive, a line marker or a stray "#"
    }
    switch (GetCondMacroType(name)) {
        case Divuvazov::MACRO_TYPE_IF:
        case Divuvazov::MACRO_TYPE_IFDEF:
        case Divuvazov::MACRO_TYPE_IFNDEF:
            handle.IfStackPush(IF_OPEN_GROUP);
            SkippedBlockOpen(name == "if" && CondSkipText::ConditionIsZero(handle));
            return 0;
        case Divuvazov::MACRO_TYPE_ELIF:
            return MacroElifCondValid(scanner, level, ElifKindOf(name));
        case Divuvazov::MACRO_TYPE_ELSE:
            return MacroElseCondValid(scanner, level);
        case Divuvazov::MACRO_TYPE_ENDIF:
            if (handle.IfStackSize() != level) {
                handle.IfStackPop();
                SkippedBlockClose();
                return 0;
            }
            return MacroBlockPop(scanner);
        case Divuvazov::MACRO_TYPE_ERROR:
        case Divuvazov::MACRO_TYPE_WARNING:
            // The message is not read as tokens.
            ReadMessageLine(handle);
            return 0;
        case Divuvazov::MACRO_TYPE_DEFINE:
            return SetMacroPlatformType(scanner) == -1 ? -1 : 0;
        case Divuvazov::MACRO_TYPE_UNDEF:
            SkippedUndef(scanner);
            return 0;
        default:
            return 0;
    }
}

int ScanningScheduler::MacroElifCondValid(TokenScanner* scanner, std::uint64_t level, ElifKind kind)
{
    ScannerHandle& handle = *scanner->GetHandle();
    const std::uint64_t top = handle.IfStackTop();
    if (AfterElse(top)) {
        ReportAfterElse("elif", handle.IfStackSize() == level);
        return -1;
    }
    if (IsUntakenGroup(top)) {
        if (handle.IfStackSize() != level) {
            SkippedBlockGroup(false);
            return 0;  // of a group nested in the skipped text
        }
        const ScannerHandle::BufferPtr layer = handle.GetCurScannerFileInputBuffer();
        if (layer == nullptr) {
            return 0;
        }
        bool result = false;
        if (SetElifCondMacroLine(layer, scanner, result, false, kind) == -1) {
            return -1;
        }
        handle.IfStackPop();
        handle.IfStackPush(IF_OPEN_GROUP);
        if (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE) {
            COND_ERROR("End of line expected following #elif expr.");
            return -1;
        }
        if (!result) {
            return 0;
        }
        CondOutputResume();
        return 1;
    }
    if (top == IF_AFTER_TAKEN) {
        // Recorded for its platform bits; tokens after the expression are
        // read past.
        const ScannerHandle::BufferPtr layer = handle.GetCurScannerFileInputBuffer();
        if (layer == nullptr) {
            return 0;
        }
        bool result = false;
        return SetElifCondMacroLine(layer, scanner, result, true, kind) == -1 ? -1 : 0;
    }
    return 0;
}

int ScanningScheduler::MacroElseCondValid(TokenScanner* scanner, std::uint64_t level)
{
    ScannerHandle& handle = *scanner->GetHandle();
    const std::uint64_t top = handle.IfStackTop();
    if (AfterElse(top)) {
        ReportAfterElse("else", handle.IfStackSize() == level);
        return -1;
    }
    if (handle.IfStackSize() != level) {
        SkippedBlockGroup(true);
        // Of a group nested in the skipped text: its "#else" has come.
        handle.IfStackPop();
        handle.IfStackPush(IF_NESTED_AFTER_ELSE);
        return 0;
    }
    if (openBlocks.empty()) {
        return 0;
    }
    const ScannerHandle::BufferPtr layer = handle.GetCurScannerFileInputBuffer();
    if (layer == nullptr) {
        return 0;
    }
    const std::uint32_t lineNum = layer->GetFileInputBufferLoction().GetOriLineNum();
    if (IsUntakenGroup(top)) {
        // No group before was taken: the else group is.
        if (openBlocks.back().SetElseLine(lineNum) == 0) {
            macroPlatforms.BeginGroup(openBlocks.back().GetElseLine().platformType);
        }
        handle.IfStackPop();
        handle.IfStackPush(IF_ELSE_TAKEN);
        if (EndElseEndifLine(scanner, false, "End of line expected after #else.") == -1) {
            return -1;
        }
        return ResumeAfterSkip(scanner);
    }
    if (top == IF_AFTER_TAKEN) {
        if (openBlocks.back().SetElseLine(lineNum) == 0) {
            macroPlatforms.BeginGroup(openBlocks.back().GetElseLine().platformType);
        }
        handle.IfStackPop();
        handle.IfStackPush(IF_ELSE_AFTER_TAKEN);
    }
    return 0;
}

void ScanningScheduler::ReportAfterElse(const char* directive, bool innermostBlock)
{
    // Its own place goes with the line that ends the run.
    COND_ERROR("#%s after #else", directive);
    if (innermostBlock && !openBlocks.empty()) {
        COND_ERROR("the conditional began here. In file(%s), line(%u).", openBlocks.back().GetBlockFileName().c_str(),
                   openBlocks.back().GetBlockStartLine());
    }
}

int ScanningScheduler::MacroBlockPop(TokenScanner* scanner)
{
    ScannerHandle& handle = *scanner->GetHandle();
    handle.IfStackPop();
    const ScannerHandle::BufferPtr layer = handle.GetCurScannerFileInputBuffer();
    if (layer == nullptr) {
        return 1;
    }
    CloseInnermostBlock(layer->GetFileInputBufferLoction().GetOriLineNum());
    if (EndElseEndifLine(scanner, false, "End of line expected after #endif.") == -1) {
        return -1;
    }
    return ResumeAfterSkip(scanner);
}

int ScanningScheduler::ResumeAfterSkip(TokenScanner* scanner)
{
    CondOutputResume();
    if (directiveInArguments) {
        // The next line belongs to the arguments of a call.
        scanner->SetCurToken(Divuvazov::TOKEN_NEWLINE);
        return 1;
    }
    return scanner->ParseNextToken() == -1 ? -1 : 1;
}

int ScanningScheduler::SetMacroPlatformType(TokenScanner* scanner)
{
    ScannerHandle& handle = *scanner->GetHandle();
    const std::string name = CondSkipText::ReadDirectiveName(handle);
    if (name.empty()) {
        // Text of a group that is not taken is not checked: headers guard
        // themselves with lines such as #define "not to be compiled".
        return 0;
    }
    // The definition is read only as far as its value goes: a plain number
    // counts with it.
    const ScannerHandle::BufferPtr layer = handle.GetCurScannerFileInputBuffer();
    const bool hostOnly = layer != nullptr && DefinesForHostOnly(layer->GetFileInputBufferLoction());
    const std::string file = layer != nullptr ? layer->GetFileInputBufferLoction().GetOriFileName() : "";
    if (hostOnly) {
        macroPlatforms.MakeNeutral(name, file);
        return 0;
    }
    const bool functionLike = !CondSkipText::AtInputEnd(handle) && handle.InputBufferQworkFront() == '(';
    const std::string text = CondSkipText::PeekLineText(handle);
    macroPlatforms.Define(name, macroTable.PeekIdentify(name),
                          Divuvazov::PlatformDefinition::OfSkippedText(text, functionLike), file, text);
    return 0;
}

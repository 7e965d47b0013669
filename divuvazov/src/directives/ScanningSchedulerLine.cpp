/*
 * The directives ident, line (and line markers in the source), pragma, error
 * and warning.
 */
#include <vector>

#include "directives/ScanningScheduler.h"

#include "directives/ScanningSchedulerLog.h"
#include "input/FileInputBuffer.h"
#include "lex/TokenScanner.h"

namespace {
// The rest of the directive line as raw bytes, without its line end.
std::string RestOfLine(ScannerHandle& handle)
{
    std::vector<unsigned char> rest;
    handle.ReadRestOfQwork(rest);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) {
        rest.pop_back();
    }
    return std::string(rest.begin(), rest.end());
}
}  // namespace

std::uint32_t ScanningScheduler::MacroIdent(TokenScanner* scanner)
{
    // The line stays in the output as the tokenizer writes it.
    do {
        if (scanner->ParseNextToken() == -1) {
            return MACRO_FATAL;
        }
    } while (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE && scanner->GetCurToken() != Divuvazov::TOKEN_EOF);
    return MACRO_TOKEN_LINE;
}

std::uint32_t ScanningScheduler::MacroError(TokenScanner* /*scanner*/)
{
    // The line is blanked, as gcc leaves it out: left in the output, it
    // took the next line's first characters into itself.
    BlankLineStart();
    std::string text = RestOfLine(scannerHandle);
    SCHED_WARNING("Error: %s.", text.c_str());
    BlankLineEnd();
    return MACRO_TOKEN_LINE;
}

std::uint32_t ScanningScheduler::MacroWarning(TokenScanner* /*scanner*/)
{
    BlankLineStart();
    std::string text = RestOfLine(scannerHandle);
    SCHED_WARNING("Warning: %s.", text.c_str());
    BlankLineEnd();
    return MACRO_TOKEN_LINE;
}

std::uint32_t ScanningScheduler::MacroLine(TokenScanner* scanner)
{
    BlankLineStart();
    if (scanner->ParseNextToken() == -1) {
        return MACRO_FATAL;
    }
    switch (scanner->GetCurToken()) {
        case Divuvazov::TOKEN_NEWLINE:
            BlankLineEnd();
            return MACRO_DONE;
        case Divuvazov::TOKEN_NUMBER:
            return ResetLineFileMark(scanner, false) == MACRO_FATAL ? MACRO_FATAL : MACRO_TOKEN_LINE;
        default:
            SCHED_ERROR("End of line expected following #line.");
            return MACRO_FATAL;
    }
}

std::uint32_t ScanningScheduler::ResetLineFileMark(TokenScanner* scanner, bool lineMarker)
{
    const ScannerHandle::BufferPtr& layer = scannerHandle.GetCurScannerFileInputBuffer();
    if (layer == nullptr) {
        return 0;
    }
    Divuvazov::NumberInfo number = scanner->GetNumberInfo();
    std::uint64_t value = number.isUnsigned ? static_cast<std::uint64_t>(number.value)
                                            : static_cast<std::uint64_t>(static_cast<std::int64_t>(number.value));
    // The next source line counts as the given number.
    layer->GetFileInputBufferLoction().SetModifiedLineNum(static_cast<std::uint32_t>(value) - 1u);

    scanner->SetFlagStringLiteral();
    if (scanner->ParseNextToken() == -1) {
        return MACRO_FATAL;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE) {
        if (ResetFileNameMark(scanner, lineMarker) == MACRO_FATAL) {
            return MACRO_FATAL;
        }
    } else if (scanner->IsStringLiteralMode()) {
        // No name came: string mode must not reach the next line.
        std::string unused;
        scanner->GetStringBuf(unused);
    }
    if (preConfig.GetGccFormat()) {
        scannerHandle.EnableLastFileBufferLoc();
    }
    if (!lineMarker) {
        // No line feed: the next source line takes the directive's place.
        outputBuffer.TurnOn();
        PutCurrentChar();
    }
    return 0;
}

std::uint32_t ScanningScheduler::ResetFileNameMark(TokenScanner* scanner, bool lineMarker)
{
    std::string name;
    while (scanner->GetCurToken() == Divuvazov::TOKEN_STRING) {
        std::string body;
        scanner->GetStringBuf(body);
        name += body;
        if (scanner->ParseNextToken() == -1) {
            return MACRO_FATAL;
        }
    }
    if (scanner->IsStringLiteralMode()) {
        std::string unused;
        scanner->GetStringBuf(unused);
    }
    const ScannerHandle::BufferPtr& layer = scannerHandle.GetCurScannerFileInputBuffer();
    if (layer == nullptr) {
        return 0;
    }
    layer->GetFileInputBufferLoction().SetModifiedFileName(name);
    if (lineMarker) {
        while (scanner->GetCurToken() == Divuvazov::TOKEN_NUMBER) {  // the flags 1 to 4
            if (scanner->ParseNextToken() == -1) {
                return MACRO_FATAL;
            }
        }
    }
    if (scanner->GetCurToken() == Divuvazov::TOKEN_NEWLINE) {
        return 0;
    }
    SCHED_ERROR("End of line expected after linemarker.");
    return MACRO_FATAL;
}

std::uint32_t ScanningScheduler::MacroPragma(TokenScanner* scanner)
{
    // The pragma's first name is read as written: gcc expands no macro there.
    if (scanner->ParseNextTokenWithoutExpand() == -1) {
        return MACRO_FATAL;
    }
    if (scanner->GetCurToken() == Divuvazov::TOKEN_IDENTIFIER) {
        std::string word;
        scanner->GetIdBuf(word);
        if (word == "once") {
            return MacroPragmaOnce(scanner) != 0 ? MACRO_FATAL : MACRO_TOKEN_LINE;
        }
        if (word == "GCC") {
            int gcc = MacroPragmaGcc(scanner);
            if (gcc == -1) {
                return MACRO_FATAL;
            }
            if (gcc == 0) {
                return MACRO_TOKEN_LINE;
            }
        }
    }
    // Any other pragma stays in the output as the tokenizer writes it.
    while (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE && scanner->GetCurToken() != Divuvazov::TOKEN_EOF) {
        if (scanner->ParseNextToken() == -1) {
            return MACRO_FATAL;
        }
    }
    return MACRO_TOKEN_LINE;
}

int ScanningScheduler::MacroPragmaOnce(TokenScanner* scanner)
{
    const ScannerHandle::BufferPtr& layer = scannerHandle.GetCurScannerFileInputBuffer();
    if (layer != nullptr) {
        FileInputBuffer* file = layer->GetFileInputBufferLoction().GetFileBuffer();
        if (file != nullptr) {
            file->SetFileInputBufferStatus(Divuvazov::FILE_READ_ONCE);
        }
    }
    BlankLineStart();
    if (scanner->ParseNextToken() == -1) {
        return -1;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE) {
        SCHED_ERROR("End of line expected following #pragma once.");
        return -1;
    }
    BlankLineEnd();
    return 0;
}

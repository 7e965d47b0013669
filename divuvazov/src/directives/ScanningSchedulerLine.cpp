/*
 * The directives ident, line (and line markers in the source), pragma, error
 * and warning.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "directives/ScanningScheduler.h"

#include "directives/ScanningSchedulerLog.h"
#include "input/FileInputBuffer.h"
#include "input/ScannerPlace.h"
#include "lex/LiteralRules.h"
#include "lex/Omit.h"
#include "lex/TokenScanner.h"

namespace {
// The number of a "#line" directive as gcc reads it: decimal digits only
// (digit separators apart), in unsigned 32-bit arithmetic; wrapped tells
// that a digit made it smaller, as gcc checks it. False for any other
// spelling (0x10, 10u, 1e3, 12x).
bool LineNumberOf(const std::string& spelling, std::uint32_t& number, bool& wrapped)
{
    number = 0;
    wrapped = false;
    if (spelling.empty()) {
        return false;
    }
    for (const char c : spelling) {
        if (c == '\'') {
            continue;
        }
        if (c < '0' || c > '9') {
            return false;
        }
        const std::uint32_t before = number;
        number = number * 10u + static_cast<std::uint32_t>(c - '0');
        wrapped = wrapped || number < before;
    }
    return true;
}

// The bytes of the next word of the line as it stands in the current
// layer, blanks before it passed over: what a message names when the token
// read there has no spelling of its own.
std::string NextWordAsWritten(const ScannerHandle& handle)
{
    unsigned char bytes[64];
    const std::size_t seen = handle.PeekBytes(bytes, sizeof bytes);
    std::size_t begin = 0;
    while (begin < seen && (bytes[begin] == ' ' || bytes[begin] == '\t')) {
        ++begin;
    }
    std::size_t end = begin;
    while (end < seen && bytes[end] != ' ' && bytes[end] != '\t' && bytes[end] != '\n' && bytes[end] != '\r' &&
           bytes[end] != 0) {
        ++end;
    }
    return std::string(reinterpret_cast<const char*>(bytes) + begin, end - begin);
}

// The spelling of the token just read, for gcc's messages: a name, an
// operator of its own kind, or the word as written.
std::string TokenSpelling(const TokenScanner& scanner, const std::string& written)
{
    static const char* const operators[] = {"",   "+",  "-",  "*",  "/",  "%",  "!", "&", "|", "^", "&&",
                                            "||", "<",  "<=", ">",  ">=", "==", "!=", "<<", ">>", "=", "#",
                                            "~",  "$",  "(",  ")",  "?",  "...", ":", ","};
    const Divuvazov::TokenType token = scanner.GetCurToken();
    if (token == Divuvazov::TOKEN_IDENTIFIER) {
        std::string name;
        scanner.GetIdBuf(name);
        return name;
    }
    if (token >= 1 && token < sizeof operators / sizeof operators[0]) {
        return operators[token];
    }
    return written;
}

}  // namespace

// The rest of the directive line as raw bytes, without its line end. gcc
// reads a message as tokens: a literal it leaves open has gcc's warning.
std::string ScanningScheduler::ReadMessageLine(ScannerHandle& handle)
{
    const Divuvazov::ScannerPlace place = Divuvazov::PlaceOf(handle);
    std::vector<unsigned char> rest;
    handle.ReadRestOfQwork(rest);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) {
        rest.pop_back();
    }
    std::string text(rest.begin(), rest.end());
    if (const unsigned char quote = LexRules::OpenQuoteInLine(text)) {
        Omit::ReportOpenLiteral(place, quote);
    }
    return text;
}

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
    std::string text = ReadMessageLine(scannerHandle);
    SCHED_WARNING("Error: %s.", text.c_str());
    BlankLineEnd();
    return MACRO_TOKEN_LINE;
}

std::uint32_t ScanningScheduler::MacroWarning(TokenScanner* /*scanner*/)
{
    BlankLineStart();
    std::string text = ReadMessageLine(scannerHandle);
    SCHED_WARNING("Warning: %s.", text.c_str());
    BlankLineEnd();
    return MACRO_TOKEN_LINE;
}

std::uint32_t ScanningScheduler::MacroLine(TokenScanner* scanner)
{
    BlankLineStart();
    const std::string written = NextWordAsWritten(scannerHandle);
    // Read with expansion (#line __LINE__), the number's spelling kept.
    scanner->SetNumberSpellingKept(true);
    const int read = scanner->ParseNextToken();
    const std::string spelling = scanner->GetNumberSpelling();
    scanner->SetNumberSpellingKept(false);
    if (read == -1) {
        return MACRO_FATAL;
    }
    const Divuvazov::TokenType token = scanner->GetCurToken();
    if (token == Divuvazov::TOKEN_NEWLINE) {
        BlankLineEnd();
        return MACRO_DONE;
    }
    std::uint32_t number = 0;
    bool wrapped = false;
    if (token != Divuvazov::TOKEN_NUMBER || !LineNumberOf(spelling, number, wrapped)) {
        // The place goes with the line that ends the run.
        SCHED_ERROR("\"%s\" after #line is not a positive integer",
                    TokenSpelling(*scanner, spelling.empty() ? written : spelling).c_str());
        return MACRO_FATAL;
    }
    if (wrapped) {
        const Divuvazov::ScannerPlace place = Divuvazov::PlaceOf(scannerHandle);
        SCHED_WARNING("line number out of range. In file(%s), line(%u).", place.file.c_str(), place.line);
    }
    return ResetLineFileMark(scanner, false, number) == MACRO_FATAL ? MACRO_FATAL : MACRO_TOKEN_LINE;
}

std::uint32_t ScanningScheduler::ResetLineFileMark(TokenScanner* scanner, bool lineMarker, std::uint32_t number)
{
    const ScannerHandle::BufferPtr& layer = scannerHandle.GetCurScannerFileInputBuffer();
    if (layer == nullptr) {
        return 0;
    }
    // The next source line counts as the given number.
    layer->GetFileInputBufferLoction().SetModifiedLineNum(number - 1u);

    const std::string written = NextWordAsWritten(scannerHandle);
    // The name's escapes are read, as gcc reads them.
    scanner->SetFlagStringLiteral(true);
    if (scanner->ParseNextToken() == -1) {
        return MACRO_FATAL;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE) {
        if (!lineMarker && scanner->GetCurToken() != Divuvazov::TOKEN_STRING) {
            SCHED_ERROR("\"%s\" is not a valid filename", TokenSpelling(*scanner, written).c_str());
            return MACRO_FATAL;
        }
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
    // The name ends at a byte 0 in it (written, or from an escape), as the
    // name gcc takes from the string does.
    name.resize(std::min(name.size(), name.find('\0')));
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

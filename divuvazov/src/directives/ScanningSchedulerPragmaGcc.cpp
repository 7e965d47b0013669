/*
 * The pragmas of the GCC namespace that the preprocessor acts on, as gcc's
 * preprocessor does, each line blanked in the output:
 *   poison NAME...      a later use of each name in the source is an error;
 *                       a macro of that name is removed, with a warning
 *   warning "TEXT"      a warning with the text; the run goes on
 *   error "TEXT"        an error with the text; the run fails
 *   dependency "FILE"   a warning when FILE (searched as an include line of
 *                       the current file would search it) is newer than
 *                       the current file, with the rest of the line
 *   system_header       the rest of the current header, and what it
 *                       includes, are a system header (ignored, with a
 *                       warning, in the main file)
 * Every other GCC pragma stays in the output. The names after "GCC" are
 * read as written: gcc expands no macro in them.
 */
#include <sys/stat.h>

#include <vector>

#include "directives/ScanningScheduler.h"

#include "base/Divuvazov.h"

#include "directives/ScanningSchedulerLog.h"
#include "input/ScannerPlace.h"
#include "lex/Omit.h"
#include "lex/StrLiteral.h"
#include "lex/TokenScanner.h"
#include "search/HeaderFileInfo.h"

namespace {

using Divuvazov::PlaceOf;
using Place = Divuvazov::ScannerPlace;

bool ModificationTime(const std::string& path, time_t& seconds)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return false;
    }
    seconds = info.st_mtime;
    return true;
}

}  // namespace

int ScanningScheduler::MacroPragmaGcc(TokenScanner* scanner)
{
    if (scanner->ParseNextTokenWithoutExpand() == -1) {
        return -1;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_IDENTIFIER) {
        // The run fails here; it says why.
        SCHED_ERROR("Identifier expected following #pragma GCC.");
        return -1;
    }
    std::string word;
    scanner->GetIdBuf(word);
    if (word == "poison") {
        return PragmaPoison(scanner);
    }
    if (word == "warning" || word == "error") {
        return PragmaDiagnostic(scanner, word == "error");
    }
    if (word == "dependency") {
        return PragmaDependency(scanner);
    }
    if (word == "system_header") {
        return PragmaSystemHeader(scanner);
    }
    return 1;
}

int ScanningScheduler::PragmaPoison(TokenScanner* scanner)
{
    BlankLineStart();
    const Place place = PlaceOf(scannerHandle);
    // The names named here are no use of them.
    scanner->SetPoisonedNamesAllowed(true);
    int rc = 0;
    for (;;) {
        if (scanner->ParseNextTokenWithoutExpand() == -1) {
            rc = -1;
            break;
        }
        const Divuvazov::TokenType token = scanner->GetCurToken();
        if (token == Divuvazov::TOKEN_NEWLINE || token == Divuvazov::TOKEN_EOF) {
            break;
        }
        if (token != Divuvazov::TOKEN_IDENTIFIER) {
            SCHED_ERROR("invalid #pragma GCC poison directive. In file(%s), line(%u).", place.file.c_str(),
                        place.line);
            rc = -1;
            break;
        }
        std::string name;
        scanner->GetIdBuf(name);
        if (macroTable.Poison(name)) {
            SCHED_WARNING("poisoning existing macro \"%s\". In file(%s), line(%u).", name.c_str(),
                          place.file.c_str(), place.line);
        }
    }
    scanner->SetPoisonedNamesAllowed(false);
    if (rc == 0) {
        BlankLineEnd();
    }
    return rc;
}

int ScanningScheduler::PragmaDiagnostic(TokenScanner* scanner, bool isError)
{
    BlankLineStart();
    const Place place = PlaceOf(scannerHandle);
    // One plain string literal, its escapes read; the rest of the line is
    // passed over.
    if (Omit::OmitWhiteSpace(&scannerHandle) == -1) {
        return -1;
    }
    std::vector<unsigned char> text;
    const bool isString = !scannerHandle.InputBufferQworkEmpty() && scannerHandle.InputBufferQworkFront() == '"';
    if (isString) {
        scannerHandle.InputBufferQworkPopFront();
        if (StrLiteral::ParseStringLiteral(&scannerHandle, text, '"', Divuvazov::STR_LIT_PLAIN) == -1) {
            return -1;
        }
    }
    if (!isString) {
        SCHED_ERROR("invalid \"#pragma GCC %s\" directive. In file(%s), line(%u).", isError ? "error" : "warning",
                    place.file.c_str(), place.line);
        return -1;
    }
    const std::string message(text.begin(), text.end());
    if (isError) {
        SCHED_ERROR("Error: %s. In file(%s), line(%u).", message.c_str(), place.file.c_str(), place.line);
        return -1;
    }
    SCHED_WARNING("Warning: %s. In file(%s), line(%u).", message.c_str(), place.file.c_str(), place.line);
    if (CyclicParseNextToken(scanner) == -1) {
        return -1;
    }
    BlankLineEnd();
    return 0;
}

int ScanningScheduler::PragmaDependency(TokenScanner* scanner)
{
    BlankLineStart();
    const Place place = PlaceOf(scannerHandle);
    Divuvazov::HeaderFileInfo info;
    if (DisposeIncFileName(scannerHandle, scanner, info) == -1) {
        return -1;
    }
    // What follows the name is the text of the warning.
    std::vector<unsigned char> rest;
    scannerHandle.ReadRestOfQwork(rest);
    std::string note(rest.begin(), rest.end());
    Divuvazov::StrTrim(note, " \t\r\n");
    if (scanner->ParseNextTokenWithoutExpand() == -1 || CyclicParseNextToken(scanner) == -1) {
        return -1;
    }
    // Not an include: the file is neither read nor listed.
    const std::string path = FindIncludeFilePath(info.requestedName, info.angleForm, false);
    if (path.empty()) {
        SCHED_ERROR("#pragma GCC dependency: %s: No such file or directory. In file(%s), line(%u).",
                    info.requestedName.c_str(), place.file.c_str(), place.line);
        return -1;
    }
    time_t dependency = 0;
    time_t current = 0;
    if (ModificationTime(path, dependency) && ModificationTime(place.file, current) && dependency > current) {
        SCHED_WARNING("current file is older than %s%s%s. In file(%s), line(%u).", info.requestedName.c_str(),
                      note.empty() ? "" : ": ", note.c_str(), place.file.c_str(), place.line);
    }
    BlankLineEnd();
    return 0;
}

int ScanningScheduler::PragmaSystemHeader(TokenScanner* scanner)
{
    BlankLineStart();
    const Place place = PlaceOf(scannerHandle);
    // Held: the line end may end the file's layer.
    const ScannerHandle::BufferPtr layer = scannerHandle.GetCurScannerFileInputBuffer();
    if (scanner->ParseNextTokenWithoutExpand() == -1) {
        return -1;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE && scanner->GetCurToken() != Divuvazov::TOKEN_EOF) {
        SCHED_WARNING("extra tokens at end of #pragma GCC system_header. In file(%s), line(%u).", place.file.c_str(),
                      place.line);
        if (CyclicParseNextToken(scanner) == -1) {
            return -1;
        }
    }
    // The run's source has no include trace.
    if (layer == nullptr || layer->GetIncludeTraceList() == nullptr) {
        SCHED_WARNING("#pragma system_header ignored outside include file. In file(%s), line(%u).",
                      place.file.c_str(), place.line);
    } else {
        FileInputBufferLocation& loc = layer->GetFileInputBufferLoction();
        loc.SetBufferStatus(loc.GetBufferStatus() | Divuvazov::FILE_BUFFER_SYSTEM_BY_PRAGMA);
        // The next line of output starts with a line marker that says so.
        loc.SetFirstPrint(true);
    }
    BlankLineEnd();
    return 0;
}

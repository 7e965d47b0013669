/*
 * The directives include, include_next and import: the search list of a
 * run, the file name of an include line, and the opening of the found file
 * (or the include chain of a header that is not found).
 */
#include <algorithm>
#include <vector>

#include "directives/ScanningScheduler.h"

#include "base/Divuvazov.h"
#include "directives/ScanningSchedulerLog.h"
#include "input/FileInputBuffer.h"
#include "lex/Omit.h"
#include "lex/StrLiteral.h"
#include "lex/TokenScanner.h"

void ScanningScheduler::DisposeIncFilePaths(const Divuvazov::ShellCommandResult& cRun, bool cStarted,
                                            const Divuvazov::ShellCommandResult& cppRun, bool cppStarted)
{
    preConfig.AddSysIncludePaths(cRun, cStarted, cppRun, cppStarted);
    const std::vector<std::string>& sysPaths = preConfig.GetSysIncludePaths();
    // A project folder that is also a system folder is searched once, as a
    // system folder.
    std::vector<std::string> projPaths = preConfig.GetProjIncludePaths();
    projPaths.erase(std::remove_if(projPaths.begin(), projPaths.end(),
                                   [&sysPaths](const std::string& p) {
                                       return std::find(sysPaths.begin(), sysPaths.end(), p) != sysPaths.end();
                                   }),
                    projPaths.end());
    searchPaths.insert(searchPaths.end(), projPaths.begin(), projPaths.end());
    sysPathStart = static_cast<std::int32_t>(searchPaths.size());
    searchPaths.insert(searchPaths.end(), sysPaths.begin(), sysPaths.end());
}

std::uint32_t ScanningScheduler::MacroInclude(TokenScanner* scanner)
{
    return ParseIncludeFile(Divuvazov::INCLUDE_MACRO_INCLUDE, scanner) == -1 ? MACRO_FATAL : MACRO_DONE;
}

std::uint32_t ScanningScheduler::MacroIncludeNext(TokenScanner* scanner)
{
    return ParseIncludeFile(Divuvazov::INCLUDE_MACRO_INCLUDE_NEXT, scanner) == -1 ? MACRO_FATAL : MACRO_DONE;
}

std::uint32_t ScanningScheduler::MacroImport(TokenScanner* scanner)
{
    return ParseIncludeFile(Divuvazov::INCLUDE_MACRO_IMPORT, scanner) == -1 ? MACRO_FATAL : MACRO_DONE;
}

int ScanningScheduler::ParseIncludeFile(Divuvazov::IncludeMacroType kind, TokenScanner* scanner)
{
    ScannerHandle::BufferPtr layer = scannerHandle.GetCurScannerFileInputBuffer();
    if (layer == nullptr) {
        return 0;
    }
    // The include line counts as a token line of the includer.
    layer->SetBufferMask(Divuvazov::BUFFER_TOKENS_SCANNED);

    FileInputBufferLocation& location = layer->GetFileInputBufferLoction();
    Divuvazov::HeaderFileInfo info;
    info.pathIdx = layer->GetFilePathIdx();
    info.includerName = location.GetOriFileName();
    info.includerBuiltName = location.GetBuiltFileName();
    // A header that its pragma made a system header searches as a user file
    // does; what it includes is a system header too, as with gcc.
    Divuvazov::FileBufferStatusType status = Divuvazov::FILE_BUFFER_USER;
    if (location.IsFoundAsSysFile()) {
        status = Divuvazov::FILE_BUFFER_SYSTEM;
    } else if (location.IsSysFile()) {
        status = Divuvazov::FILE_BUFFER_SYSTEM_BY_PRAGMA;
    }

    outputBuffer.TurnOff();
    outputBuffer.ClearCache();
    if (DisposeIncFileName(scannerHandle, scanner, info) == -1) {
        return -1;
    }
    auto node = std::make_shared<FileInputBufferSmartLocNode>(location, layer->GetIncludeTraceList());

    if (scanner->ParseNextToken() == -1) {
        return -1;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE) {
        SCHED_ERROR("end of #include macro line should be EOL!");
        return -1;
    }
    // The includer's next line follows the included text after a line feed.
    scannerHandle.UnGetUchar();
    scannerHandle.InputBufferPushText(static_cast<unsigned char>('\n'));

    if (OpenIncludeFile(kind, status, info, node) == -1) {
        return -1;
    }
    // The first character of the included text (or the line feed before the
    // includer's next line) became current while the output was off: it is
    // handed on like every other character.
    scannerHandle.InputBufferQworkPopFront();
    outputBuffer.TurnOn();
    PutCurrentChar();
    return scanner->ParseNextToken() == -1 ? -1 : 0;
}

int ScanningScheduler::DisposeIncFileName(ScannerHandle& handle, TokenScanner* scanner,
                                          Divuvazov::HeaderFileInfo& info)
{
    if (Omit::OmitWhiteSpace(&handle) == -1) {
        return -1;
    }
    std::vector<unsigned char> name;
    unsigned char c = handle.InputBufferQworkFront();
    if (c == '"' || c == '<') {
        info.angleForm = c == '<';
        handle.InputBufferQworkPopFront();
        if (StrLiteral::ParseStringLiteral(&handle, name, c == '"' ? '"' : '>', Divuvazov::STR_LIT_UNESCAPED) ==
            -1) {
            return -1;
        }
    } else {
        // The macro-expanded form.
        scanner->SetFlagStringLiteral();
        if (scanner->ParseNextToken() == -1) {
            return -1;
        }
        Divuvazov::TokenType token = scanner->GetCurToken();
        if (token != Divuvazov::TOKEN_STRING && token != Divuvazov::TOKEN_HEADER_NAME) {
            if (scanner->IsStringLiteralMode()) {
                std::vector<unsigned char> unused;
                scanner->GetStringBuf(unused);
            }
            SCHED_ERROR("Can not get a #include file name string!");
            return -1;
        }
        info.angleForm = token == Divuvazov::TOKEN_HEADER_NAME;
        scanner->GetStringBuf(name);
    }
    info.requestedName.assign(name.begin(), name.end());
    Divuvazov::StrTrim(info.requestedName, " ");
    if (info.requestedName.empty()) {
        SCHED_ERROR("#include filename should not be empty!");
        return -1;
    }
    return 0;
}

/*
 * Directive recognition and dispatch: the process-wide directive table, the
 * "#" at the start of a line, and unrecognised directives.
 */
#include "directives/ScanningScheduler.h"

#include "directives/ScanningSchedulerLog.h"
#include "input/ScannerPlace.h"
#include "lex/TokenScanner.h"

const ScanningScheduler::MacroHandleMap ScanningScheduler::macroHandle = {
    {"ident", &ScanningScheduler::MacroIdent},
    {"line", &ScanningScheduler::MacroLine},
    {"pragma", &ScanningScheduler::MacroPragma},
    {"define", &ScanningScheduler::MacroDefine},
    {"undef", &ScanningScheduler::MacroUndef},
    {"error", &ScanningScheduler::MacroError},
    {"warning", &ScanningScheduler::MacroWarning},
    {"if", &ScanningScheduler::MacroIf},
    {"ifdef", &ScanningScheduler::MacroIfdef},
    {"ifndef", &ScanningScheduler::MacroIfndef},
    {"else", &ScanningScheduler::MacroElse},
    {"elif", &ScanningScheduler::MacroElif},
    {"elifdef", &ScanningScheduler::MacroElifdef},
    {"elifndef", &ScanningScheduler::MacroElifndef},
    {"endif", &ScanningScheduler::MacroEndif},
    {"import", &ScanningScheduler::MacroImport},
    {"include_next", &ScanningScheduler::MacroIncludeNext},
    {"include", &ScanningScheduler::MacroInclude},
};

int ScanningScheduler::ParseMacro(TokenScanner* scanner)
{
    const Divuvazov::ScannerPlaceHold hold(directivePlace, Divuvazov::PlaceOf(scannerHandle));
    // The directive line restarts in the output with its "#".
    outputBuffer.ClearCache();
    outputBuffer.Put('#');
    PutCurrentChar();

    if (scanner->ParseNextTokenWithoutExpand() == -1) {
        return -1;
    }
    switch (scanner->GetCurToken()) {
        case Divuvazov::TOKEN_IDENTIFIER:
            return MacroProcess(scanner);
        case Divuvazov::TOKEN_NEWLINE:  // the null directive
            // Among a call's arguments the next line is the arguments' own.
            return directiveInArguments ? 0 : scanner->ParseNextToken();
        case Divuvazov::TOKEN_EOF:
            return 0;
        case Divuvazov::TOKEN_NUMBER: {  // a line marker: # 33 "name" 2
            const Divuvazov::NumberInfo number = scanner->GetNumberInfo();
            return ResetLineFileMark(scanner, true, static_cast<std::uint32_t>(number.value)) == MACRO_FATAL ? -1 : 1;
        }
        default:
            MacroDefault(scanner);
            return 1;
    }
}

int ScanningScheduler::RunDirectiveInArguments(TokenScanner* scanner)
{
    // The directive runs as at the start of a line, but the line being
    // written (the text before the call) stays, and the call's reading
    // goes on where the directive ends.
    TokenScanner::CallState call = scanner->SaveCallState();
    std::vector<unsigned char> pending = outputBuffer.GetCache();
    directiveInArguments = true;
    int rc = scanner->ParseNextTokenWithoutExpand();  // the "#"
    if (rc == 0) {
        rc = ParseMacro(scanner) == -1 ? -1 : 0;
    }
    directiveInArguments = false;
    outputBuffer.SetCache(std::move(pending));
    scanner->RestoreCallState(std::move(call));
    return rc;
}

int ScanningScheduler::MacroProcess(TokenScanner* scanner)
{
    std::string name;
    scanner->GetIdBuf(name);
    auto row = macroHandle.find(name);
    std::uint32_t result = row != macroHandle.end() ? (this->*(row->second))(scanner) : MacroDefault(scanner);
    if (result == MACRO_FATAL) {
        return -1;
    }
    return result == MACRO_TOKEN_LINE ? 1 : 0;
}

std::uint32_t ScanningScheduler::MacroDefault(TokenScanner* scanner)
{
    std::string name;
    scanner->GetIdBuf(name);
    SCHED_ERROR("Unrecognized preprocessing directive #%s.", name.c_str());
    scanner->ParseNextToken();
    return MACRO_FATAL;
}

/*
 * Definitions given as text, as a compiler's "-D" argument: NAME,
 * NAME=VALUE, NAME(PARAMS) or NAME(PARAMS)=VALUE. They are scanned on the
 * scheduler's text handle, where nothing is ever expanded.
 */
#include <vector>

#include "directives/ScanningScheduler.h"

#include "directives/ScanningSchedulerLog.h"
#include "macro/MacroInPlaceExpander.h"
#include "macro/MacroScanner.h"
#include "lex/TokenScanner.h"

// Enters one definition text in the macro table and returns 0, or -1 when it is malformed. "N=3"
// gives an object-like N with replacement 3; "F(x)=x+1" gives a function-like F with one
// parameter.
int ScanningScheduler::ParseCmdMacro(const std::string& text)
{
    // The handle is shared by all definition texts, so what the previous one left is dropped
    // first.
    cmdScannerHandle.ResetScannerHandle();
    cmdScannerHandle.SetScannerHandleType(Divuvazov::SCANNER_TEXT_HANDLE);
    cmdScannerHandle.TextBufferPushBack(std::vector<unsigned char>(text.begin(), text.end()));
    MacroInPlaceExpander macros(&macroTable, observer);
    Divuvazov::ScannerIO io;
    ParseCmdMacroHandleInit(io, macros);
    TokenScanner scanner(&io);

    if (scanner.ParseNextToken() == -1) {
        return -1;
    }
    if (scanner.GetCurToken() != Divuvazov::TOKEN_IDENTIFIER) {
        SCHED_ERROR("Invalid definition for macro.");
        return -1;
    }
    std::string name;
    scanner.GetIdBuf(name);
    bool objectLike = true;
    bool variadic = false;
    std::vector<std::string> params;
    std::string replacement;
    if (ParseCmdMacroText(scanner, objectLike, variadic, params, replacement) == -1) {
        return -1;
    }
    // The first definition of a name wins.
    if (macroTable.IsMacroDefined(name)) {
        return 0;
    }
    Divuvazov::IdentifyInfo info;
    info.substitutionText = replacement;
    info.macroArgs = params;
    info.typeMask = Divuvazov::IDENTIFY_DEFINED | Divuvazov::IDENTIFY_PREDEFINED;
    if (variadic) {
        info.typeMask |= Divuvazov::IDENTIFY_VARIADIC;
    }
    if (!objectLike) {
        info.typeMask |= Divuvazov::IDENTIFY_FUNCTION;
    }
    macroTable.AddIdentify(name, info);
    return 0;
}

// Reads what follows the name and returns 1 on success, not 0, so callers must compare with -1.
// For an object-like macro, variadic and params stay as the caller set them.
int ScanningScheduler::ParseCmdMacroText(TokenScanner& scanner, bool& objectLike, bool& variadic,
                                         std::vector<std::string>& params, std::string& text)
{
    text.clear();
    if (scanner.ParseNextToken() == -1) {
        return -1;
    }
    Divuvazov::TokenType token = scanner.GetCurToken();
    if (token == Divuvazov::TOKEN_LPAREN) {
        objectLike = false;
        // Steps past "(", reads the list up to ")", then steps onto what follows it, which has to
        // be "=" or the end of the text.
        if (scanner.ParseNextToken() == -1 || ParseMacroParam(scanner, variadic, params) == -1 ||
            scanner.ParseNextToken() == -1) {
            return -1;
        }
        token = scanner.GetCurToken();
        // A parameter list without "=" goes on to the encoder with only the line feed left to
        // read; the default of 1 is for a bare name alone.
        if (token != Divuvazov::TOKEN_ASSIGN && token != Divuvazov::TOKEN_NEWLINE && token != Divuvazov::TOKEN_EOF) {
            SCHED_ERROR("'=' expected after macro paramter list.");
            return -1;
        }
    } else if (token == Divuvazov::TOKEN_NEWLINE || token == Divuvazov::TOKEN_EOF) {
        text = "1";
        return 1;
    } else if (token != Divuvazov::TOKEN_ASSIGN) {
        SCHED_ERROR("Invalid definition for macro.");
        return -1;
    }
    // The rest of the text, up to a line feed put behind it, is the
    // replacement list.
    cmdScannerHandle.TextBufferPushBack(static_cast<unsigned char>('\n'));
    // This is the encoder that MacroDefine uses, so both kinds of definition end up in the same
    // form in the table. It takes up right after "=", where the tokenizer stopped.
    if (MacroScanner::TransformMacro2ReplaceLists(&cmdScannerHandle, objectLike, params, text) == -1) {
        return -1;
    }
    return 1;
}

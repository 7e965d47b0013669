/*
 * The directives define and undef: the macro name, the parameter list, the
 * encoded replacement list and the entry in the macro table.
 */
#include <vector>

#include "directives/ScanningScheduler.h"

#include "directives/CondMacroBlock.h"
#include "directives/ScanningSchedulerLog.h"
#include "macro/MacroScanner.h"
#include "lex/TokenScanner.h"

// Handles the line from the macro name on and returns MACRO_TOKEN_LINE, or MACRO_FATAL when the
// definition is malformed or refused. The name and parameters are read as tokens without
// expansion, because a name that is already a macro must be seen as itself. The replacement list
// is then read by the encoder straight from the scanner handle, so the tokenizer's state has to be
// put right at the end.
std::uint32_t ScanningScheduler::MacroDefine(TokenScanner* scanner)
{
    BlankLineStart();
    if (scanner->ParseNextTokenWithoutExpand() == -1) {
        return MACRO_FATAL;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_IDENTIFIER) {
        outputBuffer.TurnOn();
        SCHED_ERROR("Identifier expected following #define.");
        return MACRO_FATAL;
    }
    std::string name;
    scanner->GetIdBuf(name);

    // Function-like only when "(" follows the name directly.
    bool objectLike = scannerHandle.InputBufferQworkFront() != '(';
    bool variadic = false;
    std::vector<std::string> params;
    if (!objectLike) {
        // The first call steps onto "(", the second onto the token after it, which is where
        // ParseMacroParam expects to start.
        if (scanner->ParseNextTokenWithoutExpand() == -1 || scanner->ParseNextTokenWithoutExpand() == -1) {
            return MACRO_FATAL;
        }
        if (ParseMacroParam(*scanner, variadic, params) == -1) {
            return MACRO_FATAL;
        }
    }
    // Noted before the encoder runs, since that reads past the end of the line and the place would
    // then be a later one. MacroDefAdd picks it up through hasDefineLocation.
    const ScannerHandle::BufferPtr& layer = scannerHandle.GetCurScannerFileInputBuffer();
    hasDefineLocation = layer != nullptr;
    if (hasDefineLocation) {
        defineLocation = layer->GetFileInputBufferLoction();
    }
    std::string text;
    if (MacroScanner::TransformMacro2ReplaceLists(&scannerHandle, objectLike, params, text) == -1) {
        return MACRO_FATAL;
    }
    std::string poisoned;
    // Comes before MacroDefAdd, so a definition that uses a poisoned name never reaches the table.
    if (macroTable.AnyPoisoned() && MacroScanner::FindPoisonedName(macroTable, text, true, poisoned)) {
        SCHED_ERROR("attempt to use poisoned \"%s\". In file(%s), line(%u).", poisoned.c_str(),
                    defineLocation.GetOriFileName().c_str(), defineLocation.GetOriLineNum());
        return MACRO_FATAL;
    }
    std::uint32_t mask = Divuvazov::IDENTIFY_DEFINED;
    if (variadic) {
        mask |= Divuvazov::IDENTIFY_VARIADIC;
    }
    if (!objectLike) {
        mask |= Divuvazov::IDENTIFY_FUNCTION;
    }
    int added = MacroDefAdd(name, params, text, mask);
    // Cleared before the result is looked at, so that a failed MacroDefAdd leaves no old place
    // behind for a later definition.
    hasDefineLocation = false;
    if (added == -1) {
        return MACRO_FATAL;
    }
    // The encoding consumed the line with its line feed: the current
    // character is the first one of the next line, swallowed while the
    // output was off.
    outputBuffer.TurnOn();
    PutCurrentChar();
    // The encoder read characters, not tokens, so the scanner still holds the last token of the
    // name or parameter list. The main loop goes by the current token and must find a finished
    // line here.
    scanner->SetCurToken(Divuvazov::TOKEN_NEWLINE);
    return MACRO_TOKEN_LINE;
}

// Starts on the token after "(" and returns 0 with ")" as the current token, or -1. For "(a,
// b...)" the first round stores a and moves on to b, the second stores b, sets variadic and steps
// onto ")", and the third returns. An empty list returns at once with params untouched.
// ParseCmdMacroText uses it too, so nothing here may depend on the source's own handle.
int ScanningScheduler::ParseMacroParam(TokenScanner& scanner, bool& variadic, std::vector<std::string>& params)
{
    for (;;) {
        switch (scanner.GetCurToken()) {
            case Divuvazov::TOKEN_ELLIPSIS:
                // An unnamed "..." is stored under the name by which the replacement list refers
                // to it, so the encoder can treat it like any other parameter.
                params.push_back("__VA_ARGS__");
                variadic = true;
                if (IsNextRightParen(&scanner) == -1) {
                    return -1;
                }
                break;
            case Divuvazov::TOKEN_IDENTIFIER:
                if (MacroOneParam(scanner, variadic, params) == -1) {
                    return -1;
                }
                break;
            case Divuvazov::TOKEN_RPAREN:
                return 0;
            default:
                SCHED_ERROR("Identifier expected for macro paramter.");
                return -1;
        }
    }
}

// Stores the parameter at the current token and moves on to the next parameter or to ")", which
// the loop in ParseMacroParam then handles. A name already in the list is an error.
int ScanningScheduler::MacroOneParam(TokenScanner& scanner, bool& variadic, std::vector<std::string>& params)
{
    std::string name;
    scanner.GetIdBuf(name);
    if (IsParamDefined(params, name)) {
        SCHED_ERROR("Multiple macro parameters named %s.", name.c_str());
        return -1;
    }
    params.push_back(name);
    if (scanner.ParseNextTokenWithoutExpand() == -1) {
        return -1;
    }
    switch (scanner.GetCurToken()) {
        case Divuvazov::TOKEN_ELLIPSIS:  // the named parameter is the variadic one
            variadic = true;
            return IsNextRightParen(&scanner);
        case Divuvazov::TOKEN_COMMA:
            return scanner.ParseNextTokenWithoutExpand();
        case Divuvazov::TOKEN_RPAREN:
            return 0;
        default:
            SCHED_ERROR("')' expected to close macro parameter list.");
            return -1;
    }
}

bool ScanningScheduler::IsParamDefined(const std::vector<std::string>& params, const std::string& name)
{
    for (const std::string& p : params) {
        if (p == name) {
            return true;
        }
    }
    return false;
}

// Enters a finished definition in both the platform record and the macro table. Returns 0, also
// when an older definition was replaced, and -1 when a redefinition is refused or has no place to
// report.
int ScanningScheduler::MacroDefAdd(const std::string& name, const std::vector<std::string>& params,
                                   const std::string& text, std::uint32_t typeMask)
{
    Divuvazov::IdentifyInfo info;
    info.substitutionText = text;
    info.macroArgs = params;
    info.typeMask = typeMask;
    // The definition's own line: the current layer may already be the
    // includer's when the definition ended its file.
    FileInputBufferLocation location;
    const ScannerHandle::BufferPtr& layer = scannerHandle.GetCurScannerFileInputBuffer();
    const bool located = hasDefineLocation || layer != nullptr;
    if (hasDefineLocation) {
        location = defineLocation;
    } else if (layer != nullptr) {
        location = layer->GetFileInputBufferLoction();
    }
    // On the platforms of the group it stands in; the definitions of a
    // header of the host's architecture are those of the host alone.
    if (located && DefinesForHostOnly(location)) {
        macroPlatforms.MakeNeutral(name, location.GetOriFileName());
        info.typeMask |= Divuvazov::IDENTIFY_SYSTEM;
    } else {
        // Must run before AddIdentify: PeekIdentify hands over the entry as it stood before this
        // definition.
        macroPlatforms.Define(name, macroTable.PeekIdentify(name), Divuvazov::PlatformDefinition::OfEntry(info),
                              located ? location.GetOriFileName() : std::string(), info.substitutionText);
    }
    if (macroTable.AddIdentify(name, info)) {
        return 0;
    }
    if (!located) {
        return -1;
    }
    const std::string fileName = location.GetOriFileName();
    const int line = static_cast<int>(location.GetOriLineNum());
    // Inside a system header the new definition replaces the old one without a message, even for a
    // built-in name.
    if (!location.IsSysFile()) {
        // A built-in may not be redefined outside a system header; any
        // other macro takes the new definition, with a warning, as with gcc.
        if (IdentifyLogger::IsBuiltinName(name)) {
            SCHED_ERROR("Redefinition of macro %s. In file(%s), line(%d).", name.c_str(), fileName.c_str(), line);
            return -1;
        }
        SCHED_WARNING("Redefinition of macro %s. In file(%s), line(%d).", name.c_str(), fileName.c_str(), line);
    }
    // The old definition gives way.
    std::uint32_t oldMask = 0;
    macroTable.GetIdentifyTypeMask(name, oldMask);
    // Only the definition bits are cleared and the rest of the mask stays. AddIdentify has just
    // refused the name with these bits set, so they go before the second attempt.
    macroTable.SetIdentifyTypeMask(name, oldMask & ~Divuvazov::IDENTIFY_DEFINITION_BITS);
    macroTable.AddIdentify(name, info);
    return 0;
}

// Forgets a macro and returns MACRO_TOKEN_LINE. A name that was never defined is no error here,
// but anything other than the line end after the name is fatal. As in MacroDefine, the name is
// read without expansion; otherwise a defined macro would be replaced by its own text.
std::uint32_t ScanningScheduler::MacroUndef(TokenScanner* scanner)
{
    BlankLineStart();
    if (scanner->ParseNextTokenWithoutExpand() == -1) {
        return MACRO_FATAL;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_IDENTIFIER) {
        outputBuffer.TurnOn();
        SCHED_ERROR("Identifier expected following #undef.");
        return MACRO_FATAL;
    }
    std::string name;
    scanner->GetIdBuf(name);
    // Only the platform record needs a place; without an open layer the name is still removed from
    // the table below.
    if (const ScannerHandle::BufferPtr& layer = scannerHandle.GetCurScannerFileInputBuffer()) {
        const FileInputBufferLocation& location = layer->GetFileInputBufferLoction();
        if (DefinesForHostOnly(location)) {
            macroPlatforms.MakeNeutral(name, location.GetOriFileName());
            std::uint32_t mask = 0;
            if (macroTable.GetIdentifyTypeMask(name, mask)) {
                macroTable.SetIdentifyTypeMask(name, mask | Divuvazov::IDENTIFY_SYSTEM);
            }
        } else {
            // Comes before UndefIndentify, while PeekIdentify can still show the definition that
            // ends here.
            macroPlatforms.Undefine(name, macroTable.PeekIdentify(name), location.GetOriFileName());
        }
    }
    macroTable.UndefIndentify(name);
    if (scanner->ParseNextToken() == -1) {
        return MACRO_FATAL;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE) {
        SCHED_ERROR("End of line expected following #undef.");
        return MACRO_FATAL;
    }
    outputBuffer.TurnOn();
    // Reading the line feed token moved the input to the next line's first character while the
    // output was off, so it is put out by hand.
    PutCurrentChar();
    return MACRO_TOKEN_LINE;
}

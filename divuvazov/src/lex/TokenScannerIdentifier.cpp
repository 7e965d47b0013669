/*
 * Identifiers: literal prefixes (L"", u8'', R"()"), names that are written
 * as they stand, the dynamic built-ins, and the search for the "(" of a
 * function-like macro call. Whether a name is a macro, and its expansion,
 * are asked of the expander in place (InPlaceExpander.h).
 *
 * On a file handle with expansion on, the name's echo is taken back and the
 * output held off while the name is read; whatever path the name then takes
 * writes its own text and lets the output go again.
 */
#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "lex/Omit.h"
#include "lex/RawStringRules.h"
#include "lex/StrLiteral.h"
#include "lex/TokenScanner.h"

namespace {

bool IsStringPrefix(const std::string& name)
{
    return name == "L" || name == "u" || name == "U" || name == "u8";
}

bool CharacterPrefixType(const std::string& name, Divuvazov::StrLitType& type)
{
    if (name == "L") {
        type = Divuvazov::STR_LIT_WIDE;
    } else if (name == "u") {
        type = Divuvazov::STR_LIT_UTF16;
    } else if (name == "u8") {
        type = Divuvazov::STR_LIT_UTF8;
    } else if (name == "U") {
        type = Divuvazov::STR_LIT_UTF32;
    } else {
        return false;
    }
    return true;
}

// What may stand between a function-like macro's name and its "(".
bool IsCallGap(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n' ||
           c == Divuvazov::EXPANSION_SEPARATOR || c == Divuvazov::PLACEHOLDER;
}

}  // namespace

int TokenScanner::ParseIdentifier(bool prefixLetter, bool afterNumber)
{
    ScannerHandle* handle = io->scannerHandle;
    const bool expand = ExpansionOn();
    const bool startedInExpansion = handle->IsExpanded();
    if (expand) {
        OutputPopBack();
    }
    EchoHold hold(Output(), expand);
    identifier.clear();
    Omit::InIdentifier(handle, identifier);
    if (prefixLetter) {
        const int rc = ParsePrefixedLiteral(hold, expand, afterNumber);
        if (rc != NOT_A_LITERAL) {
            return rc;
        }
    }
    return ParseIdentifierRest(hold, expand, startedInExpansion, afterNumber);
}

int TokenScanner::ParsePrefixedLiteral(EchoHold& hold, bool expand, bool afterNumber)
{
    ScannerHandle* handle = io->scannerHandle;
    if (InputEmpty()) {
        return NOT_A_LITERAL;
    }
    const unsigned char quote = Current();
    // A quote that a macro's text brings had its warning where the macro
    // was defined, as gcc gives it.
    const Divuvazov::LiteralOrigin origin = Divuvazov::LiteralOrigin::Of(*handle);
    auto writePrefix = [&]() {
        if (expand) {
            hold.Release();
            OutputPut(identifier);
            OutputPut(quote);
        }
        Consume();
        literalText.assign(identifier.begin(), identifier.end());
        literalText.push_back(quote);
    };
    if (quote == '"') {
        // R"( is a raw string only where its prefix is a whole name: after a
        // number such as 1R the letters belong to the number's spelling.
        if (LexRules::IsRawStringPrefix(identifier) && !afterNumber) {
            writePrefix();
            if (Omit::OmitRawStrLiteral(handle, literalText) != 0) {
                return STEP_ERROR;
            }
            curToken = Divuvazov::TOKEN_OTHER;
            return STEP_DONE;
        }
        if (!IsStringPrefix(identifier)) {
            return NOT_A_LITERAL;
        }
        writePrefix();
        if (IsFileHandle() && IsStringLiteralMode()) {
            stringBody.clear();
            if (StrLiteral::ParseStringLiteral(handle, stringBody, '"', StringModeType()) != 0) {
                return STEP_ERROR;
            }
            curToken = Divuvazov::TOKEN_STRING;
            return STEP_DONE;
        }
        if (Omit::OmitStrLiteral(handle, literalText, origin) != 0) {
            return STEP_ERROR;
        }
        curToken = Divuvazov::TOKEN_OTHER;
        return STEP_DONE;
    }
    Divuvazov::StrLitType type = Divuvazov::STR_LIT_PLAIN;
    if (quote != '\'' || !CharacterPrefixType(identifier, type)) {
        return NOT_A_LITERAL;
    }
    writePrefix();
    return ParseCharacterConstant(type, origin);
}

int TokenScanner::ParseIdentifierRest(EchoHold& hold, bool expand, bool startedInExpansion, bool afterNumber)
{
    ScannerHandle* handle = io->scannerHandle;
    if (afterNumber) {
        // Letters that touch a number are its own (123abc, 1e5, 10_km): no
        // name, never expanded, written as they stand.
        if (expand) {
            return WritePlainIdentifier(hold, true);
        }
        curToken = Divuvazov::TOKEN_IDENTIFIER;
        return STEP_DONE;
    }
    if (!expand) {
        if (io->macros != nullptr && PoisonedUse(io->macros->IsPoisoned(identifier), startedInExpansion)) {
            return STEP_ERROR;
        }
        // The name's characters were echoed as they were read.
        RewriteEchoedName();
        curToken = Divuvazov::TOKEN_IDENTIFIER;
        return STEP_DONE;
    }
    // Text an expansion produced was fully expanded before it was pushed;
    // only a name that ends it may still start a call with what follows.
    if (startedInExpansion && !InputEmpty() && handle->IsExpanded()) {
        return WritePlainIdentifier(hold);
    }
    const Divuvazov::IdentifyInfo* info = io->macros != nullptr ? io->macros->FindIdentify(identifier) : nullptr;
    if (info != nullptr && PoisonedUse((info->typeMask & Divuvazov::IDENTIFY_POISONED) != 0, startedInExpansion)) {
        return STEP_ERROR;
    }
    if (info != nullptr && (info->typeMask & Divuvazov::IDENTIFY_HAS_OPERATOR) != 0 &&
        (info->typeMask & Divuvazov::IDENTIFY_DEFINED) != 0 && (flags & FLAG_LITERAL_IDENTIFIER) == 0 &&
        io->macros->HasOperatorsExpand()) {
        return ParseHasOperator(hold, *info);
    }
    if (info == nullptr || (info->typeMask & Divuvazov::IDENTIFY_DEFINED) == 0 || (flags & FLAG_LITERAL_IDENTIFIER) != 0 ||
        (info->typeMask & (Divuvazov::IDENTIFY_EXPANDING | Divuvazov::IDENTIFY_HAS_OPERATOR)) != 0) {
        return WritePlainIdentifier(hold);
    }
    if ((info->typeMask & Divuvazov::IDENTIFY_DYNAMIC_BITS) != 0) {
        return ParseDynamicBuiltin(hold, *info);
    }
    // Before the search for a "(" moves on to later lines.
    macroNameLine = handle->CurrentModifiedLine();
    if ((info->typeMask & Divuvazov::IDENTIFY_FUNCTION) != 0) {
        const int rc = ParseTokenFunc(hold);
        if (rc != CALL_FOUND) {
            return rc;
        }
    }
    return ParseTokenMacroExpand(hold, *info);
}

bool TokenScanner::PoisonedUse(bool poisoned, bool startedInExpansion) const
{
    // Names that an expansion produced were read when their macro was
    // defined, before the name may have been poisoned: gcc lets them be.
    if (!poisoned || startedInExpansion || (flags & FLAG_POISONED_OK) != 0) {
        return false;
    }
    const auto& layer = io->scannerHandle->GetCurScannerFileInputBuffer();
    if (layer != nullptr) {
        const FileInputBufferLocation& loc = layer->GetFileInputBufferLoction();
        DIVUVAZOV_ERROR("attempt to use poisoned \"%s\". In file(%s), line(%u).", identifier.c_str(),
                        loc.GetOriFileName().c_str(), loc.GetOriLineNum());
    } else {
        DIVUVAZOV_ERROR("attempt to use poisoned \"%s\".", identifier.c_str());
    }
    return true;
}

int TokenScanner::ParseHasOperator(EchoHold& hold, const Divuvazov::IdentifyInfo& info)
{
    const int rc = ParseTokenFunc(hold);
    if (rc == CALL_FOUND) {
        return ParseTokenMacroExpand(hold, info);
    }
    if (rc == STEP_DONE) {
        DIVUVAZOV_ERROR("missing '(' after \"%s\"", identifier.c_str());
        return STEP_ERROR;
    }
    return rc;
}

int TokenScanner::ParseTokenMacroExpand(EchoHold& hold, const Divuvazov::IdentifyInfo& info)
{
    // The expander may read through identifier (the arguments' directives).
    const std::string name = identifier;
    if (io->macros->ExpandInPlace(*this, name, info) != 0) {
        return STEP_ERROR;
    }
    expandedOnLine = true;
    hold.Release();
    OutputPut(Divuvazov::EXPANSION_SEPARATOR);
    Consume();
    return STEP_GO_ON;
}

unsigned char TokenScanner::UnreadCurrent()
{
    const unsigned char next = Current();
    if (!InputEmpty() || AtNulByte()) {
        io->scannerHandle->UnGetUchar();
    }
    return next;
}

int TokenScanner::WritePlainIdentifier(EchoHold& hold, bool raw)
{
    hold.Release();
    ScannerOutputBuffer* out = Output();
    if (raw && out != nullptr) {
        out->PutWord(identifier);
    } else {
        OutputPut(identifier);
    }
    OutputPutCurrent();
    curToken = Divuvazov::TOKEN_IDENTIFIER;
    return STEP_DONE;
}

void TokenScanner::RewriteEchoedName()
{
    ScannerOutputBuffer* out = Output();
    if (out == nullptr || !out->IsOutput()) {
        return;
    }
    bool high = false;
    for (const char c : identifier) {
        high = high || static_cast<unsigned char>(c) >= 0x80;
    }
    if (!high) {
        return;
    }
    // The cache ends in the name and the character after it, echoed when it
    // became current.
    const bool current = !InputEmpty();
    if (current) {
        out->PopBack();
    }
    for (std::size_t i = 0; i < identifier.size(); ++i) {
        out->PopBack();
    }
    OutputPut(identifier);
    if (current) {
        OutputPutCurrent();
    }
}

int TokenScanner::ParseDynamicBuiltin(EchoHold& hold, const Divuvazov::IdentifyInfo& info)
{
    ScannerHandle* handle = io->scannerHandle;
    handle->UnGetUchar();
    if (handle->PushPredefinedMacro(info) != 0) {
        return STEP_ERROR;
    }
    // The value's first character becomes current and is echoed.
    hold.Release();
    Consume();
    return STEP_GO_ON;
}

int TokenScanner::ParseTokenFunc(EchoHold& hold)
{
    ScannerHandle* handle = io->scannerHandle;
    const bool directiveLine = IsDirectiveLine();
    unsigned char last = 0;
    bool skipped = false;
    bool lineFeed = false;
    for (;;) {
        if (InputEmpty()) {
            hold.Release();
            OutputPut(identifier);
            // A line feed taken on the way ends the last line in the output,
            // which is written only once it is complete.
            if (lineFeed) {
                OutputPut('\n');
            } else if (skipped) {
                OutputPut(' ');
            }
            curToken = Divuvazov::TOKEN_IDENTIFIER;
            return STEP_DONE;
        }
        const unsigned char c = Current();
        if (c == '(') {
            Consume();
            return CALL_FOUND;
        }
        // A directive's line ends at its line feed: no call on the next line.
        if (IsCallGap(c) && !(directiveLine && c == '\n')) {
            last = c;
            skipped = true;
            lineFeed = lineFeed || c == '\n';
            Consume();
            continue;
        }
        if (c == '/') {
            Consume();
            const unsigned char n = InputEmpty() ? 0 : Current();
            if (n == '*') {
                Consume();
                if (SkipComment(false) != 0) {
                    return STEP_ERROR;
                }
                last = ' ';
                skipped = true;
                continue;
            }
            if (n == '/') {
                Consume();
                if (directiveLine) {
                    // Up to the line feed, which stays and ends the search.
                    if (SkipComment(true, true) != 0) {
                        return STEP_ERROR;
                    }
                    last = ' ';
                    skipped = true;
                    continue;
                }
                // The comment takes its line feed: the line has ended.
                if (SkipComment(true) != 0) {
                    return STEP_ERROR;
                }
                last = '\n';
                skipped = true;
                lineFeed = true;
                continue;
            }
            // No comment: the slash is read again after the name.
            handle->UnGetUchar();
            handle->InputBufferPushText(static_cast<unsigned char>('/'));
            hold.Release();
            OutputPut(identifier);
            if (skipped) {
                OutputPut(last);
            }
            Consume();
            curToken = Divuvazov::TOKEN_IDENTIFIER;
            return STEP_DONE;
        }
        hold.Release();
        OutputPut(identifier);
        if (lineFeed) {
            OutputPut('\n');
            OutputPut(c);
            curToken = Divuvazov::TOKEN_NEWLINE;
            return STEP_DONE;
        }
        if (skipped) {
            OutputPut(last);
        }
        OutputPut(c);
        curToken = Divuvazov::TOKEN_IDENTIFIER;
        return STEP_DONE;
    }
}

/*
 * Drives the tokenizer over one source file and keeps each token it reads. Open wires the output
 * buffer, the file handle and the scanner together and must succeed before Process runs; Run does
 * both and then finishes the output. Process sends each line that starts with a hash to Directive,
 * and reads other lines with macro expansion. Directive and Define share DefineDirective, so
 * macros from the source and from a test land in the same table.
 */
#include "TokenDriver.h"

#include "base/ChTypeLogger.h"
#include "base/Divuvazov.h"
#include "input/FileInputBuffer.h"
#include "macro/MacroScanner.h"

TokenDriver::TokenDriver()
{
    io.scannerHandle = &handle;
    io.macros = &macros;
    // These fill process-wide tables rather than members; repeating them for each driver lets a
    // test work without other setup.
    ChTypeLogger::Init();
    MacroScanner::InitexpMap();
    MacroScanner::InitScanArgFuncMap();
    table.init();
}

int TokenDriver::Open(const std::string& source, const std::string& outPath)
{
    out.Init(&handle, false);
    if (!out.Start(outPath)) {
        return -1;
    }
    handle.SetScannerHandleType(Divuvazov::SCANNER_FILE_HANDLE);
    handle.SetScannerOutputBuffer(&out);
    handle.Init();
    std::string absolute;
    Divuvazov::BuildAbsolutePath(absolute, source);
    FileInputBuffer* src = files.SearchSourceFile(absolute);
    if (src == nullptr || !src->ReadFileData()) {
        return -1;
    }
    // Many runs over one file in a row would look like a cyclic inclusion.
    ScannerHandle::ResetSpecialCyclicInclusionRecordForTest();
    if (handle.FileInputBufferPush(src, sourceStatus, -1, nullptr) != 0) {
        return -1;
    }
    scanner = std::make_unique<TokenScanner>(&io);
    return 0;
}

int TokenDriver::Run(const std::string& source, const std::string& outPath)
{
    if (Open(source, outPath) != 0) {
        return -1;
    }
    int rc = Process();
    if (rc == 0) {
        Finish();
    }
    return rc;
}

// Reads one token and records it. A failed read returns the scanner's code and records nothing;
// tokens other than identifiers are stored with empty text.
int TokenDriver::Next(bool expand)
{
    int rc = expand ? scanner->ParseNextToken() : scanner->ParseNextTokenWithoutExpand();
    if (rc != 0) {
        return rc;
    }
    DrivenToken token{scanner->GetCurToken(), ""};
    if (token.type == Divuvazov::TOKEN_IDENTIFIER) {
        scanner->GetIdBuf(token.text);
    }
    tokens.push_back(token);
    return 0;
}

// At the top of the loop the current token is one not yet handled. Directive and the text branch
// leave such a token behind and continue, while a newline falls through to the read at the bottom.
// A hash in the middle of a text line is consumed by the inner loop and so never starts a
// directive.
int TokenDriver::Process()
{
    if (Next(true) != 0) {
        return -1;
    }
    for (;;) {
        switch (scanner->GetCurToken()) {
            case Divuvazov::TOKEN_EOF:
                return 0;
            case Divuvazov::TOKEN_NEWLINE:
                break;
            case Divuvazov::TOKEN_HASH:
                if (Directive() != 0) {
                    return -1;
                }
                continue;
            default:
                // A text line: its tokens are read with expansion.
                while (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE &&
                       scanner->GetCurToken() != Divuvazov::TOKEN_EOF) {
                    if (Next(true) != 0) {
                        return -1;
                    }
                }
                continue;
        }
        if (Next(true) != 0) {
            return -1;
        }
    }
}

// Replaces a directive by an empty line. Output has to be on again before the newline is put, and
// the character now current, the first of the next line, is put by hand after it.
void TokenDriver::EndBlanking()
{
    out.TurnOn();
    out.Put('\n');
    if (!handle.InputBufferQworkEmpty()) {
        out.Put(handle.InputBufferQworkFront());
    }
}

int TokenDriver::SkipRestOfLine()
{
    while (!handle.InputBufferQworkEmpty() && handle.InputBufferQworkFront() != '\n') {
        handle.InputBufferQworkPopFront();
    }
    handle.InputBufferQworkPopFront();
    return 0;
}

int TokenDriver::Directive()
{
    // The directive line restarts in the output with its "#".
    out.ClearCache();
    out.Put('#');
    if (!handle.InputBufferQworkEmpty()) {
        out.Put(handle.InputBufferQworkFront());
    }
    // Read without expansion, so a macro that has the name of a directive cannot replace it.
    if (Next(false) != 0) {
        return -1;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_IDENTIFIER) {
        // The null directive, or the end of the input.
        return scanner->GetCurToken() == Divuvazov::TOKEN_NEWLINE ? Next(true) : 0;
    }
    std::string name;
    scanner->GetIdBuf(name);
    // Switching output off and clearing the cache drops the hash and the name gathered so far, and
    // keeps the rest of the line out of the output.
    out.TurnOff();
    out.ClearCache();
    int rc = 0;
    if (name == "define") {
        rc = DefineDirective(*scanner);
    } else if (name == "undef") {
        rc = Next(false);
        if (rc == 0 && scanner->GetCurToken() == Divuvazov::TOKEN_IDENTIFIER) {
            std::string macro;
            scanner->GetIdBuf(macro);
            table.UndefIndentify(macro);
        }
        // After "#undef A" the newline is still in the input and is skipped here. After a bare
        // "#undef" it has already been read as the token, and skipping again would swallow the
        // following line.
        if (rc == 0 && scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE) {
            SkipRestOfLine();
        }
    } else {
        SkipRestOfLine();
    }
    if (rc != 0) {
        return -1;
    }
    EndBlanking();
    // Loads the first token of the next line, which Process expects to find current.
    return Next(true);
}

int TokenDriver::Define(const std::string& definition)
{
    ScannerHandle text(Divuvazov::SCANNER_TEXT_HANDLE);
    std::string line = definition + "\n";
    text.TextBufferPushBack(std::vector<unsigned char>(line.begin(), line.end()));
    // The copy differs only in its handle, so the definition is read from the text while the macro
    // table stays shared and the source's own input is untouched.
    Divuvazov::ScannerIO textIo = io;
    textIo.scannerHandle = &text;
    TokenScanner ts(&textIo);
    return DefineDirective(ts);
}

int TokenDriver::DefineDirective(TokenScanner& ts)
{
    ScannerHandle* h = ts.GetHandle();
    if (ts.ParseNextTokenWithoutExpand() != 0 || ts.GetCurToken() != Divuvazov::TOKEN_IDENTIFIER) {
        return -1;
    }
    std::string name;
    ts.GetIdBuf(name);
    Divuvazov::IdentifyInfo info;
    info.typeMask = Divuvazov::IDENTIFY_DEFINED;
    // Looks at the raw next character, because only a parenthesis directly after the name makes
    // the macro function-like: "F(x) x" takes a parameter, "F (x)" is an object macro whose text
    // begins with the parenthesis.
    if (!h->InputBufferQworkEmpty() && h->InputBufferQworkFront() == '(') {
        info.typeMask |= Divuvazov::IDENTIFY_FUNCTION;
        if (ts.ParseNextTokenWithoutExpand() != 0) {
            return -1;
        }
        bool afterName = false;
        for (;;) {
            if (ts.ParseNextTokenWithoutExpand() != 0) {
                return -1;
            }
            auto t = ts.GetCurToken();
            if (t == Divuvazov::TOKEN_RPAREN) {
                break;
            }
            if (t == Divuvazov::TOKEN_IDENTIFIER) {
                std::string param;
                ts.GetIdBuf(param);
                info.macroArgs.push_back(param);
            } else if (t == Divuvazov::TOKEN_ELLIPSIS) {
                // "..." alone is __VA_ARGS__; after a name it makes that name variadic.
                info.typeMask |= Divuvazov::IDENTIFY_VARIADIC;
                // "(a, ...)" gives the parameters a and __VA_ARGS__, since the comma resets
                // afterName; "(a, b...)" gives a and b, with b taking the variable part.
                if (!afterName) {
                    info.macroArgs.push_back("__VA_ARGS__");
                }
            } else if (t != Divuvazov::TOKEN_COMMA) {
                return -1;
            }
            afterName = t == Divuvazov::TOKEN_IDENTIFIER;
        }
    }
    if (MacroScanner::TransformMacro2ReplaceLists(h, (info.typeMask & Divuvazov::IDENTIFY_FUNCTION) == 0,
                                                  info.macroArgs, info.substitutionText) != 0) {
        return -1;
    }
    return table.AddIdentify(name, info) ? 0 : -1;
}

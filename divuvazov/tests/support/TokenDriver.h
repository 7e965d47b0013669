/*
 * A stand-in for the scheduler in tests of the tokenizer: it reads a source
 * file through a file handle with its output buffer and takes it token by
 * token the way the scheduler's main loop does: text lines are read with
 * expansion (so the output shows the tokenizer's echo and expansions),
 * "#define" and "#undef" lines change the macro table as their handlers do,
 * and every other directive line is blanked.
 *
 * Every token read is kept with its identifier text, so tests can check the
 * token stream as well as the output.
 */
#ifndef DIVUVAZOV_TESTS_TOKENDRIVER_H
#define DIVUVAZOV_TESTS_TOKENDRIVER_H

#include <memory>
#include <string>
#include <vector>

#include "input/FileInputBufferLogger.h"
#include "macro/IdentifyLogger.h"
#include "macro/MacroInPlaceExpander.h"
#include "record/ArchitectureRecorder.h"
#include "input/ScannerHandle.h"
#include "input/ScannerOutputBuffer.h"
#include "lex/TokenScanner.h"

struct DrivenToken {
    std::uint32_t type;
    std::string text;  // identifier text for tokens 31, the string body for 32 and 33
};

class TokenDriver {
public:
    TokenDriver();

    // Preprocesses source into outPath; 0, or -1 when the tokenizer or a
    // push failed (what was written stays in outPath).
    int Run(const std::string& source, const std::string& outPath);
    // Pushes source, opens the output and makes the first character current.
    int Open(const std::string& source, const std::string& outPath);
    // The loop of Run over an opened source.
    int Process();
    // Writes the last line.
    void Finish() { out.Finish(); }

    // Defines a macro from the text of a "#define" line after "define".
    int Define(const std::string& definition);

    // How the source file is pushed: a user file or a system header.
    Divuvazov::FileBufferStatusType sourceStatus = Divuvazov::FILE_BUFFER_USER;

    FileInputBufferLogger files;
    ScannerOutputBuffer out;
    ScannerHandle handle;
    IdentifyLogger table;
    ArchitectureRecorder recorder;
    MacroInPlaceExpander macros{&table, &recorder};
    Divuvazov::ScannerIO io;
    std::unique_ptr<TokenScanner> scanner;
    std::vector<DrivenToken> tokens;

private:
    int Next(bool expand);
    int Directive();
    int DefineDirective(TokenScanner& ts);
    int SkipRestOfLine();
    void EndBlanking();
};

#endif

/*
 * Evaluates the condition of one "#if" line through the real tokenizer, the
 * way the scheduler does: a file handle reads the text after the directive
 * name, and the evaluator takes its tokens from a TokenScanner over it.
 * Macros are entered the way "#define" enters them (replacement lists
 * encoded), and white-listed architecture names as known, undefined names
 * with platform bits.
 */
#ifndef DIVUVAZOV_TESTS_EXPRLINEDRIVER_H
#define DIVUVAZOV_TESTS_EXPRLINEDRIVER_H

#include <cstdint>
#include <memory>
#include <string>

#include "input/FileInputBuffer.h"
#include "input/FileInputBufferLogger.h"
#include "macro/IdentifyLogger.h"
#include "record/ArchitectureRecorder.h"
#include "input/ScannerHandle.h"
#include "lex/TokenScanner.h"

class ExprLineDriver {
public:
    ExprLineDriver();

    // Defines a macro from the text of a "#define" line after "define", for
    // instance "F(a, b) a + b" or "X 1"; platformType is the macro's own
    // (white-list) bits. False when the text is not a definition.
    bool Define(const std::string& definition, std::uint32_t platformType = 0);
    // A white-listed architecture name that the source does not define.
    void Know(const std::string& name, std::uint32_t platformType) { table.AddMacroPlatformType(name, platformType); }

    struct Outcome {
        int rc = 0;
        bool result = false;
        std::uint32_t platformType = 0;
        std::uint32_t tokenAfter = 0;  // the current token afterwards
        std::int32_t negations = 0;    // the evaluation's "!" count afterwards
    };
    // Evaluates line, the text after "#if" (a line feed is added), read as
    // the file "cond.c" (a system header when systemFile is set).
    Outcome Evaluate(const std::string& line, bool systemFile = false);

    IdentifyLogger table;
    ArchitectureRecorder recorder;

private:
    FileInputBufferLogger files;
};

#endif

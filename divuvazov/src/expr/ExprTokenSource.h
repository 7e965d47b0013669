/*
 * Where the expression evaluator takes its tokens from. The preprocessor
 * reads them from its tokenizer (ExprEvaluator::TokenScannerSource); the
 * interface keeps the evaluator's grammar apart from the tokenizer so that it
 * can also run over a prepared token list.
 */
#ifndef DIVUVAZOV_EXPRTOKENSOURCE_H
#define DIVUVAZOV_EXPRTOKENSOURCE_H

#include <cstdint>
#include <string>

#include "base/IdentifyInfo.h"
#include "lex/NumberInfo.h"

class ExprTokenSource {
public:
    virtual ~ExprTokenSource() = default;

    // Read the next token, with or without macro expansion: 0, or -1 after
    // the reader has logged its error.
    virtual int ParseNextToken() = 0;
    virtual int ParseNextTokenWithoutExpand() = 0;
    // The current token's TokenType number.
    virtual std::uint32_t GetCurToken() const = 0;
    // The number of the current token among those read, from 1 on (while a
    // read goes on, that of the token being read).
    virtual std::uint64_t TokenNumber() const = 0;
    // The current identifier's text (token 31).
    virtual std::string GetIdentifier() const = 0;
    // The current constant's value (token 30).
    virtual Divuvazov::NumberInfo GetNumberInfo() const = 0;
    // True on a file handle: only there does "defined" look its operand up.
    virtual bool IsFileHandle() const = 0;
    // The platform bits of a macro name as "#ifdef" sees them
    // (ExprEvaluator::GetCondMacroExpandPlatformType): 0, or -1.
    virtual int GetCondMacroExpandPlatformType(Divuvazov::IdentifyInfo& info, const std::string& name,
                                               std::uint32_t& platformType) = 0;
    // Reads the next token as the header name of __has_include, written
    // <name> or "name" or produced by macros: its name and whether it has
    // the angle form. 0, or -1 after an ERROR line (no header name).
    virtual int ReadHeaderName(std::string& name, bool& angleForm) = 0;
};

#endif /* DIVUVAZOV_EXPRTOKENSOURCE_H */

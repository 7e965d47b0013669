/*
 * Runs the expression evaluator over a token list for the unit tests.
 */
#ifndef DIVUVAZOV_TESTS_EXPRTESTEVAL_H
#define DIVUVAZOV_TESTS_EXPRTESTEVAL_H

#include <cstdint>
#include <string>

#include "expr/ExprEvaluator.h"
#include "ExprTokenList.h"
#include "macro/IdentifyLogger.h"

struct ExprOutcome {
    int rc = 0;
    Divuvazov::ExprOperand number;  // the value of the whole comma expression
    bool result = false;            // what EvaluateConstantExpression said
    std::uint32_t platformType = 0; // the condition's platform bits
    std::uint32_t tokenAfter = 0;   // the current token afterwards
    std::int32_t negations = 0;     // the evaluation's "!" count afterwards
};

// Evaluates text as "#if" would (EvaluateConstantExpression) and, on a second
// token list, as a comma expression, to see its value and unsigned flag.
inline ExprOutcome EvaluateExprText(IdentifyLogger& table, const std::string& text, bool fileHandle = true)
{
    ExprOutcome out;
    {
        ExprTokenList tokens(&table, text, fileHandle);
        Divuvazov::ExprEvaluatorInfo info;
        info.identifyLogger = &table;
        info.platformType = &out.platformType;
        info.tokenSource = &tokens;
        out.rc = ExprEvaluator::EvaluateConstantExpression(info, out.result);
        out.tokenAfter = tokens.GetCurToken();
        out.negations = info.negations;
    }
    if (out.rc == 0) {
        ExprTokenList tokens(&table, text, fileHandle);
        std::uint32_t bits = 0;
        Divuvazov::ExprEvaluatorInfo info;
        info.identifyLogger = &table;
        info.platformType = &bits;
        info.tokenSource = &tokens;
        if (tokens.ParseNextToken() != 0 || ExprEvaluator::CommaToken(info, out.number) != 0) {
            out.rc = -2;
        }
    }
    return out;
}

#endif

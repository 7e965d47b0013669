/*
 * The expression evaluator's tokens as the tokenizer reads them from a "#if"
 * or "#elif" line.
 */
#ifndef DIVUVAZOV_EXPRTOKENSCANNERSOURCE_H
#define DIVUVAZOV_EXPRTOKENSCANNERSOURCE_H

#include "expr/ExprTokenSource.h"

class IdentifyLogger;
class TokenScanner;

namespace Divuvazov {
class MacroUseObserver;
}

class ExprTokenScannerSource : public ExprTokenSource {
public:
    // The uses of macros are looked up in table and reported to observer
    // (none when null).
    ExprTokenScannerSource(TokenScanner* scanner, IdentifyLogger* table, Divuvazov::MacroUseObserver* observer)
        : scanner(scanner), table(table), observer(observer)
    {
    }

    int ParseNextToken() override;
    int ParseNextTokenWithoutExpand() override;
    std::uint32_t GetCurToken() const override;
    std::uint64_t TokenNumber() const override { return tokensRead; }
    std::string GetIdentifier() const override;
    Divuvazov::NumberInfo GetNumberInfo() const override;
    bool IsFileHandle() const override;
    int GetCondMacroExpandPlatformType(Divuvazov::IdentifyInfo& info, const std::string& name,
                                       std::uint32_t& platformType) override;
    int ReadHeaderName(std::string& name, bool& angleForm) override;

private:
    TokenScanner* scanner;
    IdentifyLogger* table;
    Divuvazov::MacroUseObserver* observer;
    std::uint64_t tokensRead = 0;
};

#endif /* DIVUVAZOV_EXPRTOKENSCANNERSOURCE_H */

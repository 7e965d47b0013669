/*
 * Serves the expression evaluator's token interface from the tokenizer. Reads go straight through
 * to the scanner, which holds the current token, so the getters tell about the last read; a macro
 * name's platform bits come from ExprEvaluator's lookup with this object's scanner, table and
 * observer.
 */
#include "expr/ExprTokenScannerSource.h"

#include "base/Divuvazov.h"
#include "base/DivuvazovLog.h"
#include "expr/ExprEvaluator.h"
#include "lex/TokenScanner.h"

int ExprTokenScannerSource::ParseNextToken()
{
    // Counted before the read, so that while it goes on TokenNumber already gives the token being
    // read: 1 during the first read.
    ++tokensRead;
    return scanner->ParseNextToken();
}

int ExprTokenScannerSource::ParseNextTokenWithoutExpand()
{
    ++tokensRead;
    return scanner->ParseNextTokenWithoutExpand();
}

std::uint32_t ExprTokenScannerSource::GetCurToken() const
{
    return scanner->GetCurToken();
}

std::string ExprTokenScannerSource::GetIdentifier() const
{
    std::string name;
    scanner->GetIdBuf(name);
    return name;
}

Divuvazov::NumberInfo ExprTokenScannerSource::GetNumberInfo() const
{
    return scanner->GetNumberInfo();
}

bool ExprTokenScannerSource::IsFileHandle() const
{
    return scanner->GetHandleType() == Divuvazov::SCANNER_FILE_HANDLE;
}

int ExprTokenScannerSource::GetCondMacroExpandPlatformType(Divuvazov::IdentifyInfo& info, const std::string& name,
                                                           std::uint32_t& platformType)
{
    return ExprEvaluator::GetCondMacroExpandPlatformType(scanner, table, observer, info, name, platformType);
}

int ExprTokenScannerSource::ReadHeaderName(std::string& name, bool& angleForm)
{
    // In string mode, as an include line's name produced by macros is read.
    scanner->SetFlagStringLiteral();
    const int rc = scanner->ParseNextToken();
    // Fetched before rc is looked at, since a failed read must leave string mode too. name and
    // angleForm are written only on success.
    std::string body;
    scanner->GetStringBuf(body);  // also ends string mode
    if (rc != 0) {
        return -1;
    }
    const std::uint32_t token = scanner->GetCurToken();
    if (token != Divuvazov::TOKEN_STRING && token != Divuvazov::TOKEN_HEADER_NAME) {
        DIVUVAZOV_ERROR("operator \"__has_include\" requires a header-name");
        return -1;
    }
    angleForm = token == Divuvazov::TOKEN_HEADER_NAME;
    Divuvazov::StrTrim(body, " ");
    name = body;
    return 0;
}

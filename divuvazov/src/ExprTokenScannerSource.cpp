/*
 * Lets an expression be read from a TokenScanner. The methods forward to the scanner and store
 * nothing here, so the token, identifier and number getters describe the scanner's current token
 * and must be read before the next parse call moves it on. The scanner must be set before any of
 * them is called.
 */
#include "ExprTokenScannerSource.h"

#include "ExprEvaluator.h"
#include "TokenScanner.h"

int ExprTokenScannerSource::ParseNextToken()
{
    return scanner->ParseNextToken();
}

int ExprTokenScannerSource::ParseNextTokenWithoutExpand()
{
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
    return ExprEvaluator::GetCondMacroExpandPlatformType(scanner, info, name, platformType);
}

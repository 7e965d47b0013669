// The evaluation of a definition's text as a condition of its own.
#include "expr/DefinitionValues.h"

#include <cctype>
#include <vector>

#include "base/DivuvazovMarkers.h"
#include "expr/ExprEvaluator.h"
#include "input/FileInputBuffer.h"
#include "input/ScannerHandle.h"
#include "lex/TokenScanner.h"
#include "macro/IdentifyLogger.h"
#include "macro/MacroInPlaceExpander.h"

namespace Divuvazov {

namespace {

// Takes an unsigned char because isalnum is undefined for negative values, which bytes from 0x80
// on could give as plain char. The line feed is not listed, so a text that passes cannot end the
// line that Evaluate builds before its own end.
bool IsExpressionByte(unsigned char c)
{
    if (std::isalnum(c) != 0) {
        return true;
    }
    switch (c) {
        case '_':
        case ' ':
        case '\t':
        case '\r':
        case '\v':
        case '\f':
        case '+':
        case '-':
        case '*':
        case '/':
        case '%':
        case '<':
        case '>':
        case '=':
        case '!':
        case '&':
        case '|':
        case '^':
        case '~':
        case '?':
        case ':':
        case ',':
        case '(':
        case ')':
        case NO_EXPAND_MARKER:
        case EXPANSION_SEPARATOR:
        case PLACEHOLDER:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The count of open parentheses must never drop below zero and must end at zero: "(A)+1" passes,
// ")(" fails at its first byte and "((1)" fails at the end with one still open.
bool DefinitionValues::IsExpressionText(const std::string& text)
{
    int open = 0;
    bool content = false;
    for (unsigned char c : text) {
        if (!IsExpressionByte(c)) {
            return false;
        }
        if (c == '(') {
            ++open;
        } else if (c == ')' && --open < 0) {
            return false;
        }
        content = content || std::isgraph(c) != 0;
    }
    return open == 0 && content;
}

// Failed evaluations are remembered too, as an empty result, so a text is not evaluated twice. The
// refusals before Evaluate are not stored, because nesting and depth depend on the texts in
// progress at that moment.
std::optional<PlatformValues> DefinitionValues::ValuesOf(const std::string& text)
{
    if (auto it = known.find(text); it != known.end()) {
        return it->second;
    }
    if (!IsExpressionText(text) || inProgress.count(text) != 0 || static_cast<int>(inProgress.size()) >= MAX_DEPTH) {
        return std::nullopt;
    }
    inProgress.insert(text);
    const std::optional<PlatformValues> values = Evaluate(text);
    inProgress.erase(text);
    known.emplace(text, values);
    return values;
}

std::optional<PlatformValues> DefinitionValues::Evaluate(const std::string& text)
{
    // A line of its own, read as a directive line is.
    FileInputBuffer file;
    const std::string line = text + "\n";
    file.SetFileName("<definition>");
    file.SetOriginData(std::vector<unsigned char>(line.begin(), line.end()));
    file.SetFileInputBufferStatus(FILE_READ);
    ScannerHandle handle;
    handle.Init();
    if (handle.FileInputBufferPush(&file, FILE_BUFFER_USER, 0, nullptr) != 0) {
        return std::nullopt;
    }
    handle.InputBufferQworkPopFront();
    MacroInPlaceExpander macros(&table, nullptr);
    ScannerIO io;
    io.scannerHandle = &handle;
    io.macros = &macros;
    TokenScanner scanner(&io);

    ExprEvaluatorInfo info;
    info.tokenScanner = &scanner;
    info.identifyLogger = &table;
    std::uint32_t platformType = 0;
    info.platformType = &platformType;
    PlatformValues values;
    info.values = &values;
    // Passing this instance on lets the evaluation come back to ValuesOf for the macros it meets;
    // inProgress stops such recursion.
    info.valuer = this;
    info.quiet = true;
    bool result = false;
    // The token left current must be the appended line feed. Otherwise the evaluator stopped
    // early, and the values would stand for only the front of the text.
    if (ExprEvaluator::EvaluateConstantExpression(info, result) != 0 || scanner.GetCurToken() != TOKEN_NEWLINE) {
        return std::nullopt;
    }
    return values;
}

}  // namespace Divuvazov

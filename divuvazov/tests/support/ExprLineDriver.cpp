/*
 * Evaluates single condition lines with the real tokenizer and evaluator. Define enters macros
 * into a table that lives as long as the driver, so definitions add up over calls. Each Evaluate
 * builds a new file buffer, handle and scanner around that table and the shared recorder, and
 * copies what the evaluator left behind into an Outcome.
 */
#include "ExprLineDriver.h"

#include <cctype>
#include <vector>

#include "expr/ExprEvaluator.h"
#include "macro/MacroInPlaceExpander.h"
#include "macro/MacroScanner.h"

namespace {

bool NameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

std::string Trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t");
    std::size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

ExprLineDriver::ExprLineDriver()
{
    MacroScanner::InitexpMap();
    MacroScanner::InitScanArgFuncMap();
    table.init();
}

// The text must start with the name itself: a leading blank leaves the name empty and gives false.
// For "F(a, ...) a" the parameters become "a" and "__VA_ARGS__", and the body is " a" with a line
// feed.
bool ExprLineDriver::Define(const std::string& definition, std::uint32_t platformType)
{
    std::size_t i = 0;
    while (i < definition.size() && NameChar(definition[i])) {
        ++i;
    }
    const std::string name = definition.substr(0, i);
    if (name.empty()) {
        return false;
    }
    Divuvazov::IdentifyInfo info;
    info.typeMask = Divuvazov::IDENTIFY_DEFINED;
    info.platformType = platformType;
    const bool objectLike = i >= definition.size() || definition[i] != '(';
    if (!objectLike) {
        const std::size_t close = definition.find(')', i);
        if (close == std::string::npos) {
            return false;
        }
        info.typeMask |= Divuvazov::IDENTIFY_FUNCTION;
        std::string params = definition.substr(i + 1, close - i - 1);
        std::size_t start = 0;
        // This guards against an empty "()"; the loop itself ends at the break once no comma is
        // left.
        while (!Trim(params).empty()) {
            std::size_t comma = params.find(',', start);
            std::string param = Trim(params.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (param == "...") {
                param = "__VA_ARGS__";
                info.typeMask |= Divuvazov::IDENTIFY_VARIADIC;
            }
            info.macroArgs.push_back(param);
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
        i = close + 1;
    }
    ScannerHandle text(Divuvazov::SCANNER_TEXT_HANDLE);
    const std::string list = definition.substr(i) + "\n";
    text.TextBufferPushBack(std::vector<unsigned char>(list.begin(), list.end()));
    if (MacroScanner::TransformMacro2ReplaceLists(&text, objectLike, info.macroArgs, info.substitutionText) != 0) {
        return false;
    }
    return table.AddIdentify(name, info);
}

ExprLineDriver::Outcome ExprLineDriver::Evaluate(const std::string& line, bool systemFile)
{
    Outcome out;
    // The handle, the scanner and the evaluator's info work through pointers to these locals, so
    // each object is declared before those that point to it and outlives them.
    FileInputBuffer file;
    const std::string text = line + "\n";
    file.SetFileName("cond.c");
    file.SetOriginData(std::vector<unsigned char>(text.begin(), text.end()));
    file.SetFileInputBufferStatus(Divuvazov::FILE_READ);
    ScannerHandle handle;
    handle.Init();
    // The record is static and outlasts the handle, so it is reset before "cond.c" is pushed again
    // for another line.
    ScannerHandle::ResetSpecialCyclicInclusionRecordForTest();
    handle.FileInputBufferPush(&file, systemFile ? Divuvazov::FILE_BUFFER_SYSTEM : Divuvazov::FILE_BUFFER_USER, 0,
                               nullptr);
    handle.InputBufferQworkPopFront();

    MacroInPlaceExpander macros(&table, &recorder);
    Divuvazov::ScannerIO io;
    io.scannerHandle = &handle;
    io.macros = &macros;
    TokenScanner scanner(&io);

    Divuvazov::ExprEvaluatorInfo info;
    info.tokenScanner = &scanner;
    info.identifyLogger = &table;
    info.observer = &recorder;
    // The evaluator writes the platform bits straight into the outcome; the current token and the
    // negation count have to be fetched after it returns.
    info.platformType = &out.platformType;
    out.rc = ExprEvaluator::EvaluateConstantExpression(info, out.result);
    out.tokenAfter = scanner.GetCurToken();
    out.negations = info.negations;
    return out;
}

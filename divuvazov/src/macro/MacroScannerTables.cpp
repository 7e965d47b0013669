/*
 * The expansion engine's lookup tables and its small text helpers. The
 * tables are process-wide and refilled before every run; a run only reads
 * them.
 */
#include "base/ChTypeLogger.h"
#include "base/DivuvazovMarkers.h"
#include "macro/MacroScanner.h"

std::map<unsigned char, MacroScanner::MacroExpandIndex> MacroScanner::expMap;
std::map<unsigned char, MacroScanner::ScanArgFunc> MacroScanner::scanArgFuncMap;
std::map<unsigned char, MacroScanner::ExpandTextFunc> MacroScanner::expandTextFuncMap;

void MacroScanner::InitexpMap()
{
    ChTypeLogger::Init();
    expMap.clear();
    for (int c = 0; c < 256; ++c) {
        auto b = static_cast<unsigned char>(c);
        MacroExpandIndex index = EXPAND_ORDINARY;
        if (b == '"') {
            index = EXPAND_DOUBLE_QUOTE;
        } else if (b == '\'') {
            index = EXPAND_SINGLE_QUOTE;
        } else if (b == Divuvazov::NO_EXPAND_MARKER) {
            index = EXPAND_NO_EXPAND_MARKER;
        } else if (b == 0) {
            index = EXPAND_TEXT_END;
        } else if (b == '.') {
            index = EXPAND_DOT;
        } else if (b >= '0' && b <= '9') {
            index = EXPAND_DIGIT;
        } else if (ChTypeLogger::IsIdentifyStart(b)) {
            index = EXPAND_IDENTIFIER;
        }
        expMap[b] = index;
    }
}

void MacroScanner::InitScanArgFuncMap()
{
    scanArgFuncMap.clear();
    scanArgFuncMap['('] = DealLeftBrackkets;
    scanArgFuncMap[')'] = DealRightBrackets;
    scanArgFuncMap[','] = DealScanArgDot;
    for (unsigned char c : {' ', '\t', '\r', '\n', '\v', '\f'}) {
        scanArgFuncMap[c] = DealScanArgSpace;
    }
    scanArgFuncMap['"'] = DealScanArgDoubleQuotes;
    scanArgFuncMap['\''] = DealScanArgApoStrophe;
    scanArgFuncMap['/'] = DealScanArgComment;
    scanArgFuncMap['*'] = DealScanArgComment;

    expandTextFuncMap.clear();
    expandTextFuncMap[Divuvazov::PARAMETER_ESCAPE] = DealExpandTextStart;
    expandTextFuncMap[Divuvazov::STRINGIZE_MARK] = DealExpandTextStr;
    expandTextFuncMap[Divuvazov::PASTE_MARK] = DealExpandTextConcat;
}

bool MacroScanner::IsWhite(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

std::string MacroScanner::GetNthArg(const std::vector<std::string>& args, std::size_t index)
{
    if (index == 0 || index > args.size()) {
        return std::string();
    }
    return args[index - 1];
}

namespace {
bool IsTrimmable(unsigned char c)
{
    return c == ' ' || c == Divuvazov::EXPANSION_SEPARATOR || c == Divuvazov::PLACEHOLDER;
}
}  // namespace

void MacroScanner::TrimWhiteSpace(std::string& text)
{
    std::size_t begin = 0;
    while (begin < text.size() && IsTrimmable(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    if (begin == text.size()) {
        // Only edge bytes: what remains are the placeholders.
        std::string kept;
        for (char c : text) {
            if (static_cast<unsigned char>(c) == Divuvazov::PLACEHOLDER) {
                kept.push_back(c);
            }
        }
        text = kept;
        return;
    }
    std::size_t end = text.size();
    while (end > begin && IsTrimmable(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    auto placeholders = [&](std::size_t from, std::size_t to) {
        std::size_t count = 0;
        for (std::size_t i = from; i < to; ++i) {
            count += static_cast<unsigned char>(text[i]) == Divuvazov::PLACEHOLDER;
        }
        return std::string(count, static_cast<char>(Divuvazov::PLACEHOLDER));
    };
    text = placeholders(0, begin) + text.substr(begin, end - begin) + placeholders(end, text.size());
}

bool MacroScanner::EndsInRawPrefix(const std::string& text)
{
    std::size_t start = text.size();
    while (start > 0 && ChTypeLogger::IsIdentify(static_cast<unsigned char>(text[start - 1]))) {
        --start;
    }
    const std::string word = text.substr(start);
    return word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
}

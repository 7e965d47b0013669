/*
 * Stringizing ("#"): an argument becomes a string literal. Literals inside
 * it get a backslash before every backslash and double quote, every "?"
 * gets one so that no trigraph can form, the working-text markers
 * vanish, and white space between tokens is one blank. A literal that the
 * argument leaves open fails the stringizing.
 */
#include "base/DivuvazovMarkers.h"
#include "macro/MacroScanner.h"
#include "lex/Omit.h"
#include "lex/RawStringRules.h"
#include "input/ScannerHandle.h"

namespace {

bool IsEdgeByte(unsigned char c)
{
    return c == ' ' || c == Divuvazov::EXPANSION_SEPARATOR || c == Divuvazov::PLACEHOLDER;
}

}  // namespace

int MacroScanner::ProcessStr(const std::string& arg, std::string& output)
{
    return Stringize(arg, output);
}

int MacroScanner::Stringize(const std::string& arg, std::string& output)
{
    std::string body = arg;
    TrimWhiteSpaceFront(body);
    TrimWhiteSpaceBack(body);
    ScannerHandle text(Divuvazov::SCANNER_TEXT_HANDLE);
    text.TextBufferPushBack(std::vector<unsigned char>(body.begin(), body.end()));
    output.push_back('"');
    if (StringParse(&text, output) != 0) {
        return -1;
    }
    output.push_back('"');
    return 0;
}

int MacroScanner::StringParse(ScannerHandle* textHandle, std::string& output)
{
    while (!textHandle->InputBufferQworkEmpty()) {
        const unsigned char c = textHandle->InputBufferQworkFront();
        if (c == '"' && LexRules::EndsInRawStringPrefix(output)) {
            if (StringizeR(textHandle, output) != 0) {
                return -1;
            }
            continue;
        }
        textHandle->InputBufferQworkPopFront();
        MacroScanner::TransformStr escaped(output);
        switch (c) {
            case '?':
                output += "\\?";
                break;
            case '"': {
                output += "\\\"";
                bool open = false;
                if (Omit::OmitStrLiteral(textHandle, escaped, {}, &open) != 0) {
                    return -1;
                }
                if (open) {
                    DIVUVAZOV_ERROR("StrLiteral is not closed with \"");
                    return -1;
                }
                break;
            }
            case '\'': {
                output.push_back('\'');
                bool open = false;
                if (Omit::OmitCharLiteral(textHandle, escaped, {}, &open) != 0) {
                    return -1;
                }
                if (open) {
                    DIVUVAZOV_ERROR("CharLiteral is not closed with '");
                    return -1;
                }
                break;
            }
            case Divuvazov::NO_EXPAND_MARKER:
            case Divuvazov::EXPANSION_SEPARATOR:
            case Divuvazov::PLACEHOLDER:
                break;
            case ' ':
                // The blanks around an empty expansion are one ("a b" of
                // "EMPTY a EMPTY b EMPTY"), as with gcc.
                if (output.empty() || output.back() != ' ') {
                    output.push_back(' ');
                }
                break;
            default:
                output.push_back(static_cast<char>(c));
                break;
        }
    }
    return 0;
}

int MacroScanner::StringizeR(ScannerHandle* textHandle, std::string& output)
{
    textHandle->InputBufferQworkPopFront();  // the double quote after R
    output += "\\\"";
    MacroScanner::TransformStr escaped(output);
    return Omit::OmitRawStrLiteral(textHandle, escaped);
}

void MacroScanner::TrimWhiteSpaceFront(std::string& text)
{
    std::size_t begin = 0;
    while (begin < text.size() && IsEdgeByte(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    text.erase(0, begin);
}

void MacroScanner::TrimWhiteSpaceBack(std::string& text)
{
    while (!text.empty() && IsEdgeByte(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
}

/*
 * The _Pragma operator: its one argument, a string literal, becomes the
 * text of a "#pragma" line. The string is taken apart: an escaping backslash
 * is dropped, the character after it kept. The argument is macro-expanded
 * first, so that it may be built by a macro (_Pragma(STRINGIZE(...))); the
 * pragma text is not, as with gcc: its names stay as written.
 */
#include <set>

#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "macro/MacroScanner.h"
#include "macro/NameMarks.h"

namespace {

bool IsEdgeByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b == ' ' || b == Divuvazov::EXPANSION_SEPARATOR || b == Divuvazov::PLACEHOLDER;
}

// The expansion without the blanks and marker bytes at its edges, where a
// string literal is looked for.
void StripEdges(std::string& text)
{
    std::size_t begin = 0;
    while (begin < text.size() && IsEdgeByte(text[begin])) {
        ++begin;
    }
    std::size_t end = text.size();
    while (end > begin && IsEdgeByte(text[end - 1])) {
        --end;
    }
    text = text.substr(begin, end - begin);
}

// The pragma text as gcc reads it: no name of it is expanded, neither when
// it is put into the "#pragma" line nor when that line is read. Each name
// gets the no-expand marker in front (string and character literals are
// passed over).
std::string KeepNamesUnexpanded(const std::string& text)
{
    return Divuvazov::MarkNames(text, [](std::string_view, const std::string&) { return true; });
}

}  // namespace

int MacroScanner::ParseExpandedPragmaArg(ScannerHandle* handle, IdentifyLogger* table, MacroArgs& args,
                                         std::string& scratch)
{
    if (args.size() == 1) {
        std::string expanded;
        std::set<std::string> related;
        if (MacroExpand(handle, table, args[0].Text(), expanded, related) != 0) {
            return -1;
        }
        StripEdges(expanded);
        args[0] = expanded;
    }
    if (ParsePragmaArg(args, scratch) != 0) {
        return -1;
    }
    args[0] = KeepNamesUnexpanded(std::string(args[0].Text()));
    return 0;
}

int MacroScanner::ParsePragmaArg(MacroArgs& args, std::string& scratch)
{
    if (args.size() != 1) {
        DIVUVAZOV_ERROR("The number of elements in args does meet the requirement.");
        return -1;
    }
    std::string arg(args[0].Text());
    if (arg.size() < 2) {
        DIVUVAZOV_ERROR("argument to _Pragma must be a string literal.");
        return -1;
    }
    if (arg[0] == ' ') {
        arg.erase(0, 1);
    }
    if (!arg.empty() && arg[0] == 'L') {
        arg.erase(0, 1);
    }
    if (arg.size() < 2 || arg[0] != '"') {
        DIVUVAZOV_ERROR("argument to _Pragma must be a string literal.");
        return -1;
    }
    arg.erase(0, 1);
    if (ParsePragmaArgReplace(arg, scratch) != 0) {
        return -1;
    }
    args[0] = scratch;
    return 0;
}

int MacroScanner::ParsePragmaArgReplace(const std::string& arg, std::string& pragma)
{
    pragma.clear();
    bool escaped = false;
    for (std::size_t i = 0; i < arg.size(); ++i) {
        const char c = arg[i];
        if (escaped) {
            pragma.push_back(c);
            escaped = false;
            continue;
        }
        if (c == '\\') {
            escaped = true;
            continue;
        }
        if (c == '"') {
            return ParsePragmaArgReplaceDoubleQuote(arg, i);
        }
        pragma.push_back(c);
    }
    DIVUVAZOV_ERROR("argument to _Pragma must be a string literal");
    return -1;
}

int MacroScanner::ParsePragmaArgReplaceDoubleQuote(const std::string& arg, std::size_t pos)
{
    // Only one blank may follow the closing quote.
    if (pos + 1 == arg.size() || (pos + 2 == arg.size() && arg[pos + 1] == ' ')) {
        return 0;
    }
    DIVUVAZOV_ERROR("argument to _Pragma must be a string literal");
    return -1;
}

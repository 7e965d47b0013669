/*
 * Feeds small source texts through the macro engine and makes the results comparable with the real
 * compiler's. Preprocess drives the work: it strips comments, gathers ordinary lines, and expands
 * what has gathered whenever a directive line comes, so that a text sees just the definitions
 * above it. Define fills the table that Expand reads. Expansion results are in the engine's marked
 * working form, which Visible turns into plain text before Squeeze or a comparison with Gcc.
 */
#include "ExpandDriver.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "base/ChTypeLogger.h"
#include "base/DivuvazovMarkers.h"
#include "macro/MacroScanner.h"

namespace {

std::string TrimBlanks(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) {
        return std::string();
    }
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

}  // namespace

// Define sorts characters with ChTypeLogger and scans with MacroScanner, so their static set-up
// has to come before the first definition.
ExpandDriver::ExpandDriver()
{
    ChTypeLogger::Init();
    MacroScanner::InitexpMap();
    MacroScanner::InitScanArgFuncMap();
    table.init();
    handle.Init();
}

// A "(" opens a parameter list just when it touches the name: "F(a) a" is function-like, while "F
// (a)" is object-like with the body " (a)". The result is false for a missing ")", a replacement
// list that cannot be transformed, or an entry the table refuses.
bool ExpandDriver::Define(const std::string& definition)
{
    std::size_t i = 0;
    while (i < definition.size() && (definition[i] == ' ' || definition[i] == '\t')) {
        ++i;
    }
    std::size_t nameStart = i;
    while (i < definition.size() && ChTypeLogger::IsIdentify(static_cast<unsigned char>(definition[i]))) {
        ++i;
    }
    const std::string name = definition.substr(nameStart, i - nameStart);
    Divuvazov::IdentifyInfo info;
    info.typeMask = Divuvazov::IDENTIFY_DEFINED;
    bool objectLike = true;
    if (i < definition.size() && definition[i] == '(') {
        objectLike = false;
        info.typeMask |= Divuvazov::IDENTIFY_FUNCTION;
        std::size_t close = definition.find(')', i);
        if (close == std::string::npos) {
            return false;
        }
        std::string list = definition.substr(i + 1, close - i - 1);
        i = close + 1;
        std::size_t from = 0;
        // The list never changes inside the loop, so this condition just keeps "()" from adding an
        // empty parameter; the break after the last comma ends the loop. For "a, b", from is 0 and
        // then 2.
        while (!TrimBlanks(list).empty()) {
            std::size_t comma = list.find(',', from);
            std::string param = TrimBlanks(list.substr(from, comma == std::string::npos ? std::string::npos
                                                                                        : comma - from));
            // "args..." leaves "args" as the parameter's name, while a bare "..." gets the name
            // __VA_ARGS__, by which the body refers to it.
            if (param.size() >= 3 && param.compare(param.size() - 3, 3, "...") == 0) {
                info.typeMask |= Divuvazov::IDENTIFY_VARIADIC;
                param = TrimBlanks(param.substr(0, param.size() - 3));
                if (param.empty()) {
                    param = "__VA_ARGS__";
                }
            }
            info.macroArgs.push_back(param);
            if (comma == std::string::npos) {
                break;
            }
            from = comma + 1;
        }
    }
    ScannerHandle text(Divuvazov::SCANNER_TEXT_HANDLE);
    // The rest of the line keeps its leading blank and gains a line feed to end it: "X 1" gives a
    // blank, "1" and a line feed.
    std::string body = definition.substr(i) + "\n";
    text.TextBufferPushBack(std::vector<unsigned char>(body.begin(), body.end()));
    if (MacroScanner::TransformMacro2ReplaceLists(&text, objectLike, info.macroArgs, info.substitutionText) != 0) {
        return false;
    }
    return table.AddIdentify(name, info);
}

int ExpandDriver::Expand(const std::string& text, std::string& out)
{
    return MacroScanner::MacroExpand(&handle, &table, text, out, related);
}

int ExpandDriver::Preprocess(const std::string& source, std::string& visible)
{
    const std::string clean = StripComments(source);
    std::string pending;
    // The output is appended and pending emptied even when the expansion fails, so the caller
    // keeps the partial text and no run is expanded twice. An empty run counts as success.
    auto flush = [&]() {
        if (pending.empty()) {
            return 0;
        }
        std::string out;
        int rc = Expand(pending, out);
        visible += Visible(out);
        pending.clear();
        return rc;
    };
    std::size_t pos = 0;
    while (pos < clean.size()) {
        std::size_t end = clean.find('\n', pos);
        std::string line = clean.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? clean.size() : end + 1;
        // Backslash-newline joins lines.
        while (!line.empty() && line.back() == '\\' && pos < clean.size()) {
            // The loop tests the joined line again, so a chain of continued lines becomes one. A
            // backslash at the very end of the text has nothing to join and stays.
            line.pop_back();
            end = clean.find('\n', pos);
            line += clean.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? clean.size() : end + 1;
        }
        std::string head = TrimBlanks(line);
        if (!head.empty() && head[0] == '#') {
            // Waiting lines must be expanded before the table changes; otherwise a use of X above
            // "#undef X" would no longer be replaced.
            if (flush() != 0) {
                return -1;
            }
            std::string directive = TrimBlanks(head.substr(1));
            if (directive.compare(0, 6, "define") == 0) {
                if (!Define(directive.substr(6))) {
                    return -1;
                }
            } else if (directive.compare(0, 5, "undef") == 0) {
                table.UndefIndentify(TrimBlanks(directive.substr(5)));
            }
            // Directive lines never enter pending, so those other than define and undef are
            // dropped without an error.
            continue;
        }
        pending += line + "\n";
    }
    return flush();
}

// Copies quoted literals as they are, so that "//" within a string is not taken for a comment.
std::string ExpandDriver::StripComments(const std::string& source)
{
    std::string out;
    char quote = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        char c = source[i];
        if (quote != 0) {
            out.push_back(c);
            // An escaped character is copied together with its backslash, so an escaped quote does
            // not end the literal.
            if (c == '\\' && i + 1 < source.size()) {
                out.push_back(source[++i]);
            } else if (c == quote || c == '\n') {
                // A line end closes the literal too: the lone apostrophe of "don't" hides comment
                // marks no further than its own line.
                quote = 0;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            out.push_back(c);
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            // One blank, also for a comment over several lines (which may
            // lie inside a directive).
            std::size_t close = source.find("*/", i + 2);
            out.push_back(' ');
            // Index close + 1 is the final "/", which the loop's increment then passes. An
            // unclosed comment swallows the rest of the source.
            i = close == std::string::npos ? source.size() : close + 1;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            while (i < source.size() && source[i] != '\n') {
                ++i;
            }
            // The scan stopped on the line feed and the loop's increment will skip it, so it is
            // put back here. A comment ending the text without one gains one.
            out.push_back('\n');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string ExpandDriver::Visible(const std::string& working)
{
    std::string out;
    for (char ch : working) {
        auto c = static_cast<unsigned char>(ch);
        if (c == Divuvazov::NO_EXPAND_MARKER || c == Divuvazov::PLACEHOLDER) {
            continue;
        }
        out.push_back(c == Divuvazov::EXPANSION_SEPARATOR ? ' ' : ch);
    }
    return out;
}

// Blanks inside string literals go as well, so a comparison of squeezed texts cannot see a
// difference there.
std::string ExpandDriver::Squeeze(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
            out.push_back(c);
        }
    }
    return out;
}

std::string ExpandDriver::Gcc(const std::string& source, bool& ok, const std::string& options)
{
    // This has to be a writable array, because mkstemp puts the chosen name in place of the X
    // characters.
    char path[] = "/tmp/expand_gcc_XXXXXX";
    int fd = mkstemp(path);
    ok = false;
    if (fd < 0) {
        return std::string();
    }
    close(fd);
    {
        // The inner block closes the stream, so the whole source is in the file before gcc reads
        // it.
        std::ofstream file(path, std::ios::binary);
        file << source;
    }
    // The temporary name has no ".c" suffix, hence "-x c". Diagnostics are discarded, so a failure
    // shows only through ok.
    std::string command = "gcc -E -P -x c " + options + " " + path + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        ok = pclose(pipe) == 0;
    }
    unlink(path);
    return out;
}

/*
 * A small preprocessor around the expansion engine for its tests: it takes
 * "#define" and "#undef" lines into a macro table and expands every other
 * run of lines with MacroScanner::MacroExpand on a file handle, as the
 * tokenizer would for running text. Comments are removed first.
 *
 * Visible() turns working text into what the output shows: markers gone, an
 * expansion separator a blank. Squeeze() removes all white space, which is
 * how results are compared with gcc -E -P.
 */
#ifndef DIVUVAZOV_TESTS_EXPANDDRIVER_H
#define DIVUVAZOV_TESTS_EXPANDDRIVER_H

#include <set>
#include <string>
#include <vector>

#include "macro/IdentifyLogger.h"
#include "input/ScannerHandle.h"

class ExpandDriver {
public:
    ExpandDriver();

    // "NAME body", "NAME(params) body" (the text after "#define").
    bool Define(const std::string& definition);
    // Runs a whole source text; 0, or -1 when a definition or an expansion
    // failed (the output then holds what came before).
    int Preprocess(const std::string& source, std::string& visible);
    // Expands one text; its working-text result in out.
    int Expand(const std::string& text, std::string& out);

    IdentifyLogger& Table() { return table; }
    ScannerHandle& Handle() { return handle; }
    const std::set<std::string>& Related() const { return related; }

    static std::string StripComments(const std::string& source);
    static std::string Visible(const std::string& working);
    static std::string Squeeze(const std::string& text);
    // gcc -E -P of source, with its exit status in ok.
    static std::string Gcc(const std::string& source, bool& ok, const std::string& options = "");

private:
    IdentifyLogger table;
    ScannerHandle handle;
    std::set<std::string> related;
};

#endif

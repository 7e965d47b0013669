// The caller's expression of DivuvazovParser::get_code_segment, compiled
// once and run over the segments of a ".i" text. A segment is a stretch of a
// whole source file, so a single match may run over hundreds of kilobytes:
// the matchers here keep their backtracking state on the heap, never one
// stack frame per character as std::regex does.
//
// The expression keeps the meaning the std::regex flags give it: the
// ECMAScript grammar (the default) runs through PCRE2 with the ECMAScript
// rules for "$", "." and "\u"; the POSIX grammars (basic, extended, awk,
// grep, egrep) run through the C library's POSIX matcher, leftmost-longest.
// Matches are found in the order and with the empty-match steps of
// std::sregex_iterator.
#pragma once

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace tessel {

// A std::regex_error whose text names the expression and what went wrong:
// an expression that does not compile, or a match that ran out of the
// matcher's limits.
class PatternError : public std::regex_error {
public:
    PatternError(std::regex_constants::error_type code, std::string message);
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class SegmentPattern {
public:
    // Throws PatternError when the expression does not compile.
    SegmentPattern(const std::string& expression, std::regex::flag_type flags);
    ~SegmentPattern();
    SegmentPattern(const SegmentPattern&) = delete;
    SegmentPattern& operator=(const SegmentPattern&) = delete;

    // Every match in the text, in order: its groups (an unmatched group as
    // ""), or the whole match when the expression has no groups or the flags
    // ask for none. Throws PatternError when a match exceeds the limits.
    std::vector<std::vector<std::string>> find_all(const std::string& text) const;

    class Engine;

private:
    std::unique_ptr<Engine> engine_;
};

}  // namespace tessel

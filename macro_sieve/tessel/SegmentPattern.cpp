/*
 * Finds the successive matches of a regular expression in a text, using the flags and error type
 * of std::regex but other matchers. The SegmentPattern constructor picks PcreEngine or PosixEngine
 * from the grammar bits, and that engine compiles the expression at once, so a bad one fails there
 * and not at the first search. find_all drives the engine's search from match to match and turns
 * the byte offsets in Spans into strings. Compile errors and exceeded matcher limits of both
 * libraries reach the caller as PatternError.
 */
#include "SegmentPattern.h"

// pcre2.h needs this before it is included; 8 selects the functions that work on bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <regex.h>

#include <utility>

namespace tessel {

namespace {

constexpr std::regex::flag_type posix_grammars = std::regex::basic | std::regex::extended | std::regex::awk |
                                                 std::regex::grep | std::regex::egrep;

// Offsets of one match: group 0 is the whole match, -1 an unmatched group.
using Spans = std::vector<std::pair<long long, long long>>;

// The std::regex code nearest to a compile error of either matcher; those
// without a counterpart count as a misplaced repeat.
std::regex_constants::error_type pcre_error_code(int error)
{
    switch (error) {
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS: return std::regex_constants::error_paren;
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET: return std::regex_constants::error_brack;
    case PCRE2_ERROR_END_BACKSLASH: return std::regex_constants::error_escape;
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER: return std::regex_constants::error_badbrace;
    case PCRE2_ERROR_CLASS_RANGE_ORDER: return std::regex_constants::error_range;
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE: return std::regex_constants::error_backref;
    default: return std::regex_constants::error_badrepeat;
    }
}

std::regex_constants::error_type posix_error_code(int error)
{
    switch (error) {
    case REG_EPAREN: return std::regex_constants::error_paren;
    case REG_EBRACK: return std::regex_constants::error_brack;
    case REG_EESCAPE: return std::regex_constants::error_escape;
    case REG_EBRACE: return std::regex_constants::error_brace;
    case REG_BADBR: return std::regex_constants::error_badbrace;
    case REG_ERANGE: return std::regex_constants::error_range;
    case REG_ESUBREG: return std::regex_constants::error_backref;
    case REG_ECTYPE: return std::regex_constants::error_ctype;
    case REG_ECOLLATE: return std::regex_constants::error_collate;
    case REG_ESPACE: return std::regex_constants::error_space;
    default: return std::regex_constants::error_badrepeat;
    }
}

}  // namespace

PatternError::PatternError(std::regex_constants::error_type code, std::string message)
    : std::regex_error(code), message_(std::move(message))
{
}

// What find_all needs from a matcher. Offsets in spans are bytes from the start of the text, not
// from `from`, and spans is left untouched when search returns false.
class SegmentPattern::Engine {
public:
    virtual ~Engine() = default;
    // The first match at or after `from`; with `nonempty_here`, only a
    // non-empty match that starts at `from` itself.
    virtual bool search(const std::string& text, size_t from, bool nonempty_here, Spans& spans) const = 0;
    // Groups reported per match; 0: the whole match is reported.
    size_t groups = 0;
};

namespace {

// ECMAScript through PCRE2's interpreter, which keeps its backtracking frames
// on the heap. "$" matches only at the end unless multiline, "." matches
// neither line feed nor carriage return, "\uXXXX" is a code point escape,
// "[]" matches nothing and "[^]" any character.
class PcreEngine final : public SegmentPattern::Engine {
public:
    PcreEngine(const std::string& expression, std::regex::flag_type flags) : expression_(expression)
    {
        uint32_t options = PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_DOLLAR_ENDONLY;
        if (flags & std::regex::icase) {
            options |= PCRE2_CASELESS;
        }
        if (flags & std::regex::nosubs) {
            // Plain parentheses stop capturing; without named groups the count read below is then
            // 0 and find_all reports the whole match.
            options |= PCRE2_NO_AUTO_CAPTURE;
        }
        if (flags & std::regex::multiline) {
            options |= PCRE2_MULTILINE;
        }
        pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
        // Sets the line ends that "." stops at and, in multiline mode, that "^" and "$" recognise.
        pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), options, &error,
                              &offset, context);
        pcre2_compile_context_free(context);
        if (code_ == nullptr) {
            throw PatternError(pcre_error_code(error),
                               "The expression '" + expression + "' does not compile: " + message_of(error) +
                                   " (at offset " + std::to_string(offset) + ")");
        }
        uint32_t captures = 0;
        pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &captures);
        groups = captures;
        // Sized for the pattern's groups, so pcre2_match does not return 0 for a vector that is
        // too small.
        data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    }

    ~PcreEngine() override
    {
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
    }

    bool search(const std::string& text, size_t from, bool nonempty_here, Spans& spans) const override
    {
        // After an empty match the same place is tried once more: "a*?" on "a" first gives "", and
        // then with these options "a".
        const uint32_t options = nonempty_here ? PCRE2_ANCHORED | PCRE2_NOTEMPTY_ATSTART : 0;
        // The whole text is passed with an offset, not a cut-off tail, so "\b", "^" and lookbehind
        // still see what precedes `from`.
        int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, options, data_,
                             nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) {
            return false;
        }
        // An exceeded limit must not look like the end of the matches, so it is thrown.
        if (rc < 0) {
            throw PatternError(std::regex_constants::error_complexity,
                               "The expression '" + expression_ + "' exceeds the matcher's limits in a text of " +
                                   std::to_string(text.size()) + " bytes: " + message_of(rc));
        }
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data_);
        spans.assign(groups + 1, {-1, -1});
        // rc is one more than the highest group that matched. For "(a)|(b)" on "a" it is 2, so
        // group 2 is not visited and keeps -1; on "b" it is 3, and group 1 is skipped as
        // PCRE2_UNSET.
        for (size_t g = 0; g <= groups && g < static_cast<size_t>(rc); ++g) {
            if (vector[2 * g] != PCRE2_UNSET) {
                spans[g] = {static_cast<long long>(vector[2 * g]), static_cast<long long>(vector[2 * g + 1])};
            }
        }
        return true;
    }

private:
    static std::string message_of(int error)
    {
        PCRE2_UCHAR buffer[256];
        return pcre2_get_error_message(error, buffer, sizeof buffer) < 0 ? "error " + std::to_string(error)
                                                                          : reinterpret_cast<char*>(buffer);
    }

    std::string expression_;
    pcre2_code* code_ = nullptr;
    // Scratch space that search overwrites although it is const, so two threads must not search
    // with one engine at once.
    pcre2_match_data* data_ = nullptr;
};

// The POSIX grammars through the C library's matcher. grep and egrep take a
// line feed in the expression as an alternation, as std::regex does.
class PosixEngine final : public SegmentPattern::Engine {
public:
    PosixEngine(const std::string& expression, std::regex::flag_type flags) : expression_(expression)
    {
        const bool extended = (flags & (std::regex::extended | std::regex::awk | std::regex::egrep)) != 0;
        std::string text = expression;
        if (flags & (std::regex::grep | std::regex::egrep)) {
            text.clear();
            for (char c : expression) {
                // "a\nb" becomes "a|b" for egrep and "a\|b" for grep, as a basic expression writes
                // alternation with a backslash.
                text += c == '\n' ? (extended ? "|" : "\\|") : std::string(1, c);
            }
        }
        int cflags = extended ? REG_EXTENDED : 0;
        if (flags & std::regex::icase) {
            cflags |= REG_ICASE;
        }
        // Besides letting "^" and "$" match at line ends, REG_NEWLINE keeps "." and negated
        // brackets from matching a line feed.
        if (flags & std::regex::multiline) {
            cflags |= REG_NEWLINE;
        }
        int rc = ::regcomp(&compiled_, text.c_str(), cflags);
        if (rc != 0) {
            // Read before regfree, since regerror is given the same compiled_.
            std::string message = message_of(rc);
            ::regfree(&compiled_);
            throw PatternError(posix_error_code(rc),
                               "The expression '" + expression + "' does not compile: " + message);
        }
        captures_ = compiled_.re_nsub;
        // REG_NOSUB is not used for nosubs: it would also withhold the offsets of the whole match,
        // which find_all needs.
        groups = (flags & std::regex::nosubs) ? 0 : captures_;
    }

    ~PosixEngine() override { ::regfree(&compiled_); }

    bool search(const std::string& text, size_t from, bool nonempty_here, Spans& spans) const override
    {
        // The leftmost-longest match at a position is empty only when no
        // non-empty one starts there.
        if (nonempty_here) {
            return false;
        }
        std::vector<regmatch_t> found(captures_ + 1);
        // REG_STARTEND takes the range to search from found[0]. The end is explicit, so a NUL byte
        // does not stop the search, and the offsets returned still count from the start of the
        // text.
        found[0].rm_so = static_cast<regoff_t>(from);
        found[0].rm_eo = static_cast<regoff_t>(text.size());
        int rc = ::regexec(&compiled_, text.c_str(), found.size(), found.data(), REG_STARTEND);
        if (rc == REG_NOMATCH) {
            return false;
        }
        if (rc != 0) {
            throw PatternError(std::regex_constants::error_space,
                               "The expression '" + expression_ + "' exceeds the matcher's limits in a text of " +
                                   std::to_string(text.size()) + " bytes: " + message_of(rc));
        }
        spans.assign(groups + 1, {-1, -1});
        for (size_t g = 0; g <= groups; ++g) {
            if (found[g].rm_so >= 0) {
                spans[g] = {found[g].rm_so, found[g].rm_eo};
            }
        }
        return true;
    }

private:
    std::string message_of(int rc) const
    {
        char buffer[256];
        ::regerror(rc, &compiled_, buffer, sizeof buffer);
        return buffer;
    }

    std::string expression_;
    regex_t compiled_{};
    size_t captures_ = 0;
};

}  // namespace

SegmentPattern::SegmentPattern(const std::string& expression, std::regex::flag_type flags)
{
    // Without a grammar std::regex reads the expression as ECMAScript.
    if ((flags & std::regex::ECMAScript) || !(flags & posix_grammars)) {
        // The ECMAScript bit wins even if a POSIX bit is set too.
        engine_ = std::make_unique<PcreEngine>(expression, flags);
    } else {
        engine_ = std::make_unique<PosixEngine>(expression, flags);
    }
}

SegmentPattern::~SegmentPattern() = default;

// Yields one row per match, holding its groups or, without groups, the whole match. "a*" on "baa"
// goes: "" at 0, no non-empty match there, so on to 1; "aa" from 1 to 3; "" at 3; then `at`
// becomes 4 and the loop ends. The rows are "", "aa" and "".
std::vector<std::vector<std::string>> SegmentPattern::find_all(const std::string& text) const
{
    std::vector<std::vector<std::string>> matches;
    Spans spans;
    size_t at = 0;
    bool after_empty = false;
    while (at <= text.size()) {
        if (!engine_->search(text, at, after_empty, spans)) {
            // A plain search that fails has covered the rest of the text; one made after an empty
            // match has ruled out just this place.
            if (!after_empty) {
                break;
            }
            // After an empty match with no non-empty one at the same place,
            // the search goes on one character further.
            after_empty = false;
            ++at;
            continue;
        }
        std::vector<std::string> groups;
        auto part = [&text](const std::pair<long long, long long>& span) {
            // An unmatched group becomes "", the same as a group that matched nothing.
            return span.first < 0 ? std::string() : text.substr(span.first, span.second - span.first);
        };
        if (engine_->groups == 0) {
            groups.push_back(part(spans[0]));
        } else {
            for (size_t g = 1; g < spans.size(); ++g) {
                groups.push_back(part(spans[g]));
            }
        }
        matches.push_back(std::move(groups));
        // Continues at the end of this match, so matches do not overlap. An empty one leaves `at`
        // where it is and sets after_empty, without which the loop would find it forever.
        at = static_cast<size_t>(spans[0].second);
        after_empty = spans[0].first == spans[0].second;
    }
    return matches;
}

}  // namespace tessel

// The matcher of the code segments: on small texts its matches are those of
// std::sregex_iterator with the same expression and flags (the oracle), for
// every grammar; on a segment of a whole large source file a single match of
// several hundred kilobytes is found instead of overflowing the stack.
#include "tessel/DivuvazovParser.h"
#include "tessel/SegmentPattern.h"

#include <gtest/gtest.h>

using tessel::DivuvazovParser;
using tessel::SegmentPattern;

namespace {

// Each row is run twice, once by std::regex and once by SegmentPattern, so it holds inputs and no
// expected result.
struct OracleCase {
    const char* name;
    const char* expression;
    std::regex::flag_type flags;
    const char* text;
};

// Brings the standard matches into the shape find_all is compared in: one inner vector per match,
// with groups 1 and up, or the whole match when there are no groups. "int (\\w+)" on the source
// text gives {"a"} and {"abab"}; "int  Value_2" is passed over because its second space is not a
// word character.
std::vector<std::vector<std::string>> oracle_matches(const OracleCase& c)
{
    const std::regex pattern(c.expression, c.flags);
    // The iterator keeps positions in this string and a pointer to the pattern, so both must be
    // named locals that outlive the loop.
    const std::string text = c.text;
    std::vector<std::vector<std::string>> matches;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        std::vector<std::string> groups;
        // size() counts the whole match as element 0, so 1 means that the expression captured no
        // groups.
        if (it->size() <= 1) {
            groups.push_back(it->str(0));
        } else {
            for (size_t g = 1; g < it->size(); ++g) {
                // A group that took no part gives an empty string and keeps its place:
                // "(__m)?(\\d+)" gives {"", "1"} for the digit in "a = 1" and {"__m", "128"} for
                // "__m128".
                groups.push_back(it->str(g));
            }
        }
        matches.push_back(std::move(groups));
    }
    return matches;
}

constexpr auto ecma = std::regex::ECMAScript;
// Several rows share this text and depend on its details: the \r\n break, the double space after
// "int", and the final "abab", which the backreference and the egrep row need.
const char* const source = "int a = 1;\n__m128 b;\r\nint  Value_2 = x(3);\n\n#define W 64\nint abab;";

// Empty matches are the delicate rows: "x*" on "axxbx" gives "", "xx", "", "x", "", the last one
// at the end of the text. The grammar matters too: "a|ab" on "abab" takes "a" twice in ECMAScript,
// where the first alternative wins, but "ab" twice under the POSIX longest-match rule.
const OracleCase oracle_cases[] = {
    {"Groups", "int (\\w+)", ecma, source},
    {"WholeMatchWithoutGroups", "[^;]*;", ecma, source},
    {"UnmatchedGroupIsEmpty", "(__m)?(\\d+)", ecma, source},
    {"EmptyMatchesStepOn", "x*", ecma, "axxbx"},
    {"EmptyThenNonEmptyAtOnePlace", "a*?|b", ecma, "ab"},
    {"WordBoundaries", "\\b", ecma, "ab cd"},
    {"CaseInsensitive", "INT\\s+(\\w)", ecma | std::regex::icase, source},
    {"NoSubmatches", "int (\\w+)", ecma | std::regex::nosubs, source},
    {"DollarOnlyAtTheEnd", "\\w+$", ecma, "ab\ncd\n"},
    {"MultilineAnchors", "^\\w+$", ecma | std::regex::multiline, "ab\ncd\r\nef"},
    {"DotStopsAtLineBreaks", "m.+", ecma, source},
    {"Backreference", "(ab)\\1", ecma, source},
    {"LazyAndLookahead", "(\\w+?)(?=\\s*=)", ecma, source},
    {"FirstAlternativeWins", "a|ab", ecma, "abab"},
    {"UnicodeEscape", "\\u0041+", ecma, "xAAy"},
    {"EmptyClasses", "a[]|b[^]", ecma, "a]b]"},
    {"UnsetBackreferenceFails", "(a)?b\\1", ecma, "xbx aba"},
    {"NoGrammarIsEcmaScript", "a|ab", std::regex::icase, "ABab"},
    {"ExtendedLongestAlternative", "a|ab", std::regex::extended, "abab"},
    {"ExtendedGroups", "(in|int) ([a-z]+)", std::regex::extended, source},
    {"BasicGroups", "\\(int\\) *\\([a-z]*\\)", std::regex::basic, source},
    {"EgrepLineFeedAlternation", "W\nabab", std::regex::egrep, source},
    {"ExtendedEmptyMatches", "x*", std::regex::extended, "axxbx"},
};

class SegmentPatternOracle : public ::testing::TestWithParam<OracleCase> {};

}  // namespace

TEST_P(SegmentPatternOracle, FindsWhatStdRegexFinds)
{
    const OracleCase& c = GetParam();
    EXPECT_EQ(SegmentPattern(c.expression, c.flags).find_all(c.text), oracle_matches(c));
}

// The row name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores, as googletest demands.
INSTANTIATE_TEST_SUITE_P(Cases, SegmentPatternOracle, ::testing::ValuesIn(oracle_cases),
                         [](const ::testing::TestParamInfo<OracleCase>& info) { return std::string(info.param.name); });

// The error must keep the standard error code, so callers can still tell the causes apart, and
// also quote the expression in its text.
TEST(SegmentPattern, BadExpressionsThrowARegexErrorThatNamesThem)
{
    struct Case {
        const char* name;
        const char* expression;
        std::regex::flag_type flags;
        std::regex_constants::error_type code;
    } cases[] = {
        {"EcmaOpenGroup", "int (\\w+", std::regex::ECMAScript, std::regex_constants::error_paren},
        {"EcmaOpenClass", "[ab", std::regex::ECMAScript, std::regex_constants::error_brack},
        {"EcmaBackwardRange", "[z-a]", std::regex::ECMAScript, std::regex_constants::error_range},
        {"ExtendedOpenGroup", "int (\\w+", std::regex::extended, std::regex_constants::error_paren},
        {"ExtendedOpenClass", "[ab", std::regex::extended, std::regex_constants::error_brack},
        {"BasicMissingGroup", "\\(a\\)\\2", std::regex::basic, std::regex_constants::error_backref},
    };
    for (const Case& c : cases) {
        try {
            // Only the constructor matters here: the error has to come when the pattern is
            // compiled, before any text is searched.
            SegmentPattern(c.expression, c.flags);
            ADD_FAILURE() << c.name << " compiled";
        } catch (const std::regex_error& error) {
            EXPECT_EQ(error.code(), c.code) << c.name;
            EXPECT_NE(std::string(error.what()).find("'" + std::string(c.expression) + "' does not compile"),
                      std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

TEST(SegmentPattern, AMatchBeyondTheMatchersLimitsThrowsAClearError)
{
    // Nested repeats before a failing end: exponential backtracking.
    const SegmentPattern pattern("(a+)+$", std::regex::ECMAScript);
    try {
        // "$" cannot hold before the "b", and a run of 40 letters can be split among the nested
        // repeats in 2^39 ways, so trying them all would not end in useful time. The search has to
        // give up with error_complexity.
        pattern.find_all(std::string(40, 'a') + "b");
        ADD_FAILURE() << "matched";
    } catch (const std::regex_error& error) {
        EXPECT_EQ(error.code(), std::regex_constants::error_complexity);
        EXPECT_NE(std::string(error.what()).find("'(a+)+$' exceeds the matcher's limits"), std::string::npos)
            << error.what();
    }
}

TEST(SegmentPattern, ALongMatchInAWholeFileSegmentIsFound)
{
    // One statement of 40000 lines (about 450 kB) in one segment.
    std::string text = "# 1 /p/big.c\n";
    std::string body;
    for (int k = 0; k < 40000; ++k) {
        body += "int a" + std::to_string(k) + " = 1\n";
    }
    // The body has no semicolon, so the first one in the text closes the 40000-line statement. The
    // tail adds a second, short match after it.
    text += body + ";\nint tail;\n";
    DivuvazovParser parser("u", "/tmp/none");
    struct Case {
        const char* expression;
        // The first expression also takes the line break that ends the marker line, hence the
        // leading "\n". The second captures from behind "int a0 " up to the semicolon, which stays
        // outside the group.
        std::string first;
    } cases[] = {
        {"[^;]*;", "\n" + body + ";"},
        {"int a0 ((?:.|\\n)*?);", "= 1\n" + body.substr(body.find('\n') + 1)},
    };
    for (const Case& c : cases) {
        std::vector<tessel::CodeSegment> segments =
            parser.get_code_segment(text, c.expression, std::regex::ECMAScript, {"/p/big.c"});
        // Fatal checks guard the element accesses below: an empty result would otherwise be
        // indexed out of range.
        ASSERT_EQ(segments.size(), 1u);
        ASSERT_FALSE(segments[0].block_match.empty()) << c.expression;
        EXPECT_EQ(segments[0].block_match[0].at(0), c.first) << c.expression;
    }
}

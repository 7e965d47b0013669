/*
 * The word scanner and what is built on it: words with escapes and
 * nesting, the words up to a delimiter, recipe-line pieces, comments, the
 * closer of a reference, escaped line ends inside references, "%"
 * patterns, and the function seam (raw arguments split at top-level
 * commas, unknown names empty).
 */
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "CaseName.h"
#include "Snippet.h"
#include "eval/expand.h"
#include "read/pattern.h"
#include "read/word_parser.h"
#include "read/words.h"

namespace recipe_loom::testing {
namespace {

struct WordsCase {
    std::string name;
    std::string text;
    std::vector<std::string> words;
};

// GoogleTest finds this overload through the argument's namespace and prints a failing case by its
// name instead of by its bytes.
void PrintTo(const WordsCase& c, std::ostream* out) { *out << c.name; }

class AllWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(AllWords, SplitsAtBlanksOutsideBrackets)
{
    EXPECT_EQ(parse_all_words(GetParam().text), GetParam().words);
}

const WordsCase kWordsCases[] = {
    {"escaped blank joins", "a\\ b c", {"a b", "c"}},
    {"tabs and runs separate", "a\t b  c", {"a", "b", "c"}},
    {"references nest", "$(a b) ${c d} (e f)", {"$(a b)", "${c d}", "(e f)"}},
    {"comment ends the words", "a b # c d", {"a", "b"}},
    {"escaped comment stays", "a\\#b c", {"a#b", "c"}},
    {"even backslashes before a blank halve", "a\\\\ b", {"a\\", "b"}},
    {"empty text", "", {}},
};

// The case names are free text, while GoogleTest accepts only letters, digits and underscores in a
// generated test name, so they go through case_name and must still differ afterwards.
INSTANTIATE_TEST_SUITE_P(Scanner, AllWords, ::testing::ValuesIn(kWordsCases),
                         [](const auto& info) { return case_name(info.param.name); });

TEST(Scanner, WordsStopAtTheFirstDelimiterThatIsNoBlank)
{
    // The first colon is escaped and becomes part of "x:y". The blank before the second colon ends
    // "z" without being reported, so the breaker is the colon, and next_pos stands just behind it.
    WordsResult result = parse_words("x\\:y  z : a b", 0, Delimiters{":"});
    EXPECT_EQ(result.words, (std::vector<std::string>{"x:y", "z"}));
    ASSERT_TRUE(result.breaker);
    EXPECT_EQ(result.breaker->kind, TokenKind::colon);
    EXPECT_EQ(std::string("x\\:y  z : a b").substr(result.next_pos), " a b");

    // Three of the delimiters end in or equal parts of "::=", so the whole operator must be taken
    // as one token and not as a later ":=" or "=".
    WordsResult assign = parse_words("CC ::= gcc", 0, Delimiters{"=", ":=", "::=", "?=", "+=", "!="},
                                     TokenSet::variable_line);
    ASSERT_TRUE(assign.breaker);
    EXPECT_EQ(assign.breaker->kind, TokenKind::colon_colon_equal);
    EXPECT_EQ(assign.words, (std::vector<std::string>{"CC"}));
}

TEST(Scanner, RecipeLinePieces)
{
    // "&&" and ";" both split, and the blanks around them stay in the pieces. Quotes give no
    // protection, so 'x;y' is cut in two. "\;" is a plain semicolon, and the empty piece between
    // the last two semicolons is dropped.
    EXPECT_EQ(parse_command_in_one_line("cd src && gcc -c a.c; echo 'x;y' \\; z ;;"),
              (std::vector<std::string>{"cd src ", " gcc -c a.c", " echo 'x", "y' ; z "}));
}

TEST(Scanner, EscapedLineEndsInsideReferences)
{
    // The backslash, the line end and the blanks on both sides shrink to a single blank.
    EXPECT_EQ(remove_escaped_line_ends("subst a, \\\n   b,x"), "subst a, b,x");
    EXPECT_EQ(remove_escaped_line_ends("a \\\n b \\\n c"), "a b c");
    // An even run is no continuation.
    EXPECT_EQ(remove_escaped_line_ends("a\\\\\nb"), "a\\\\\nb");
}

struct PatternCase {
    std::string name;
    std::string pattern;
    std::string text;
    bool matches;
    std::string stem;
};

void PrintTo(const PatternCase& c, std::ostream* out) { *out << c.name; }

class Patterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Patterns, MatchAndStem)
{
    const PatternCase& c = GetParam();
    Pattern pattern(c.pattern);
    EXPECT_EQ(pattern.is_match(c.text), c.matches);
    // Equality cases such as "a.c" match without having a stem, so get_stem is asked only of a
    // real pattern that matched.
    if (c.matches && pattern.is_pattern()) {
        EXPECT_EQ(pattern.get_stem(c.text), c.stem);
    }
}

// "ab%ba" needs at least four characters: "aba" begins with "ab" and ends with "ba", but both
// would share the one "b". In "$(X%)%.c" the percent inside the reference is literal, so the
// second one takes the stem "y".
const PatternCase kPatternCases[] = {
    {"suffix rule", "%.o", "dir/a.o", true, "dir/a"},
    {"prefix and suffix", "lib%.a", "libm.a", true, "m"},
    {"too short for both ends", "ab%ba", "aba", false, ""},
    {"empty stem", "a%b", "ab", true, ""},
    {"no percent is equality", "a.c", "a.c", true, ""},
    {"escaped percent is literal", "a\\%b", "a%b", true, ""},
    {"percent inside a reference is no stem", "$(X%)%.c", "$(X%)y.c", true, "y"},
    {"halved backslashes before the stem", "a\\\\%", "a\\z", true, "z"},
};

INSTANTIATE_TEST_SUITE_P(Scanner, Patterns, ::testing::ValuesIn(kPatternCases),
                         [](const auto& info) { return case_name(info.param.name); });

TEST(Scanner, PatternParts)
{
    Pattern match_all("%");
    EXPECT_TRUE(match_all.is_match_all());
    // The escaped percent makes this a plain name, whose prefix is the whole text with the
    // backslash removed.
    Pattern plain("x\\%y");
    EXPECT_FALSE(plain.is_pattern());
    EXPECT_EQ(plain.get_prefix(), "x%y");
    EXPECT_EQ(replace_pattern_percent("%.c", "dir/a"), "dir/a.c");
    // The first percent is escaped and stays literal; the second takes the stem "s".
    EXPECT_EQ(replace_pattern_percent("a\\%%.c", "s"), "a%s.c");
}

// Records each call: the name and the raw arguments.
class RecordingFunctions : public FunctionTable {
public:
    // The two names the tests below rely on; "nosuch" is left out so that a call to it must expand
    // to nothing.
    bool has_function(std::string_view name) const override { return name == "subst" || name == "info"; }
    void call_function(std::string_view name, const std::vector<std::string_view>& arguments, VariableList&,
                       MakeContext&, std::string& out) const override
    {
        // Writes the arguments unchanged with "|" between them, so the recorded call shows where
        // the text was split and which blanks and references were left as they were.
        std::string call = std::string(name) + "(";
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            call += (i > 0 ? "|" : "") + std::string(arguments[i]);
        }
        calls.push_back(call + ")");
        // Appends, because out already holds the text before the call, as the "<" in the expected
        // "<F>" shows.
        out += "F";
    }
    // Mutable because call_function is const but has to record.
    mutable std::vector<std::string> calls;
};

// The byte-by-byte search for a reference's closer and for a function's
// commas finds what the word scanner finds with the same settings, on
// random texts of the characters that matter to either.
TEST(Scanner, TopLevelSearchEqualsTheWordScanner)
{
    struct Setting {
        char delimiter;
        TokenKind kind;
        std::optional<BraceType> braces;
        bool stop_on_comment;
        TokenSet set;
    };
    const Setting settings[] = {
        {')', TokenKind::right_paren, BraceType::paren, true, TokenSet::full},
        {')', TokenKind::right_paren, BraceType::paren, false, TokenSet::full},
        {'}', TokenKind::right_brace, BraceType::brace, true, TokenSet::full},
        {'}', TokenKind::right_brace, BraceType::brace, false, TokenSet::full},
        {',', TokenKind::comma, std::nullopt, false, TokenSet::function},
        {',', TokenKind::comma, std::nullopt, true, TokenSet::full},
    };
    // "$" and the backslash stand in twice, 2 of 16 characters each, so references and runs of
    // backslashes come up more often.
    const std::string alphabet = "$$(){}#,\\\\ \t\n:=a";
    // The fixed seed draws the same texts on each run, so a failure can be repeated.
    std::mt19937 random(1217);
    int found = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text(random() % 24, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        const Setting& setting = settings[random() % std::size(settings)];
        std::size_t start = text.empty() ? 0 : random() % (text.size() + 1);
        // In a quarter of the rounds the end is random from 0 to one past the text's size, so it
        // can also lie before start or beyond the text; both searches must agree there too.
        std::size_t end = random() % 4 == 0 ? random() % (text.size() + 2) : text.size();
        ParseConfig config;
        config.delimiters.add(setting.kind);
        config.stop_on_comment = setting.stop_on_comment;
        config.regular_compile = setting.set;
        config.brace_type = setting.braces;
        WordParser parser(text, start, end, config);
        std::optional<Token> breaker = parser.find_breaker();
        // The scanner may stop at a token of another kind; that counts as not found, like no
        // breaker.
        std::size_t expected = breaker && breaker->kind == setting.kind ? breaker->pos : std::string::npos;
        ASSERT_EQ(find_top_level(text, start, end, setting.delimiter, setting.braces, setting.stop_on_comment),
                  expected)
            << "text \"" << text << "\" from " << start << " to " << end << " delimiter " << setting.delimiter;
        found += expected != std::string::npos;
    }
    // Guards against agreement on "not found" alone: more than a tenth of the rounds must have a
    // hit.
    EXPECT_GT(found, 20000);
}

TEST(FunctionSeam, RawArgumentsSplitAtTopLevelCommas)
{
    Snippet snippet;
    RecordingFunctions functions;
    // The context is given the address of the local table, so the table must stay alive for the
    // expansions below.
    snippet.context().functions = &functions;
    snippet.read("X = (a)");
    // Gives five arguments: the comma inside "(c,d)" does not split, the one at the end adds an
    // empty argument, and $(X) arrives unexpanded with its leading blank.
    EXPECT_EQ(snippet.expand_global("<$(subst a,b, $(X),(c,d),)>"), "<F>");
    EXPECT_EQ(snippet.expand_global("$(info  two  blanks)${info x}"), "FF");
    EXPECT_EQ(functions.calls, (std::vector<std::string>{"subst(a|b| $(X)|(c,d)|)", "info(two  blanks)",
                                                         "info(x)"}));
    // A name that no table knows, and a TAB after the name, give nothing.
    EXPECT_EQ(snippet.expand_global("<$(nosuch a,b)><$(subst\ta,b,c)>"), "<><>");
}

TEST(FunctionSeam, WithoutATableEveryFunctionIsEmpty)
{
    Snippet snippet;
    EXPECT_EQ(snippet.expand_global("<$(subst a,b,abc)>"), "<>");
}

}  // namespace
}  // namespace recipe_loom::testing

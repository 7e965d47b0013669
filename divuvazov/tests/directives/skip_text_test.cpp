// The byte readers of skipped text: nothing in a false group fails, and only
// comments, literals and raw strings decide where a line ends. A literal
// that its line leaves open has gcc's warning.
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "directives/ScanningSchedulerSkipText.h"
#include "lexical_input.h"

namespace {

struct RestCase {
    const char* name;
    const char* input;
    const char* rest;  // what is left after the reader ran once
    char openQuote;    // the quote of gcc's warning on an open literal, or 0
};

class SkipRestOfLineTest : public ::testing::TestWithParam<RestCase> {};

TEST_P(SkipRestOfLineTest, ConsumesTheLineWithItsLineFeed)
{
    const RestCase& c = GetParam();
    LogCapture::Clear();
    LexicalInput in(InputKind::FILE, c.input);
    CondSkipText::SkipRestOfLine(*in.Handle());
    EXPECT_EQ(in.Rest(), c.rest);
    // Skipped text is never reported but for a literal its line leaves open.
    if (c.openQuote == 0) {
        EXPECT_TRUE(LogCapture::Lines().empty());
    } else {
        const std::string warning =
            std::string("missing terminating ") + c.openQuote + " character. In file(lexical.c), line(1).";
        EXPECT_EQ(LogCapture::Texts("WARNING"), std::vector<std::string>{warning});
        EXPECT_EQ(LogCapture::Lines().size(), 1u);
    }
}

const RestCase kRestOfLine[] = {
    {"plain", "abc def\nnext\n", "next\n", 0},
    {"empty", "\nnext\n", "next\n", 0},
    {"open_char_literal", "we don't build this\nnext\n", "next\n", '\''},
    {"open_string", "say \"hi there\nnext\n", "next\n", '"'},
    {"escaped_quote", "\"a\\\" b\nnext\n", "next\n", '"'},
    {"stray_bytes", "@ ` \x01 $ \\ q\nnext\n", "next\n", 0},
    {"digit_separator", "x = 1'000;\nnext\n", "next\n", '\''},
    {"block_comment_over_lines", "a /* x\n#endif\n */ b\nnext\n", "next\n", 0},
    {"comment_opener_in_string", "a \"/*\" b\nnext\n", "next\n", 0},
    {"comment_opener_in_char", "a '/*' b\nnext\n", "next\n", 0},
    {"line_comment", "a // c /* d\nnext\n", "next\n", 0},
    {"raw_string_over_lines", "s = R\"x(\n#endif\n)\" )x\" z\nnext\n", "next\n", 0},
    {"prefixed_raw_string", "LR\"(a\n#else\n)\" q\nnext\n", "next\n", 0},
    {"not_a_raw_string", "R \"(\nnext\n", "next\n", '"'},
    {"raw_prefix_inside_word", "XR\"(\nnext\n", "next\n", '"'},
    {"bad_raw_delimiter", "R\"a b(\nnext\n", "next\n", '"'},
    {"prefixed_string", "u8\"s\nnext\n", "next\n", '"'},
    {"unclosed_comment_at_end", "a /* never closed\n#endif\n", "", 0},
};

INSTANTIATE_TEST_SUITE_P(Lines, SkipRestOfLineTest, ::testing::ValuesIn(kRestOfLine),
                         [](const ::testing::TestParamInfo<RestCase>& info) { return info.param.name; });

TEST(SkipBlanksTest, StopsAtTheFirstOtherCharacter)
{
    {
        LexicalInput in(InputKind::FILE, "  /* c */ \t# x\n");
        EXPECT_TRUE(CondSkipText::SkipBlanks(*in.Handle()));
        EXPECT_EQ(in.Rest(), "# x\n");
    }
    {
        LexicalInput in(InputKind::FILE, "/* a\nb */#if\n");
        EXPECT_TRUE(CondSkipText::SkipBlanks(*in.Handle()));
        EXPECT_EQ(in.Rest(), "#if\n");
    }
    {
        LexicalInput in(InputKind::FILE, "  // all comment\nnext\n");
        EXPECT_TRUE(CondSkipText::SkipBlanks(*in.Handle()));
        EXPECT_EQ(in.Rest(), "\nnext\n");
    }
    {
        // A "/" that opens no comment is text, and it is gone.
        LexicalInput in(InputKind::FILE, "/ x\n");
        EXPECT_FALSE(CondSkipText::SkipBlanks(*in.Handle()));
        EXPECT_EQ(in.Rest(), " x\n");
    }
}

TEST(ReadDirectiveNameTest, NamesAndNonNames)
{
    const struct {
        const char* input;
        const char* name;
        const char* rest;
    } cases[] = {
        {"endif // x\n", "endif", " // x\n"},
        {" /* c */ else\n", "else", "\n"},
        {"\tifdef X\n", "ifdef", " X\n"},
        {"if_x\n", "if_x", "\n"},
        {" 12 \"a.c\"\n", "", "12 \"a.c\"\n"},
        {"\n", "", "\n"},
        {" 'x\n", "", "'x\n"},
        {"/x\n", "", "x\n"},
    };
    for (const auto& c : cases) {
        LexicalInput in(InputKind::FILE, c.input);
        EXPECT_EQ(CondSkipText::ReadDirectiveName(*in.Handle()), c.name) << c.input;
        EXPECT_EQ(in.Rest(), c.rest) << c.input;
    }
}

TEST(DropRestOfDirectiveLineTest, StopsAtTheLineFeedAfterWholeComments)
{
    const struct {
        const char* input;
        const char* rest;
    } cases[] = {
        {" junk\nnext\n", "\nnext\n"},
        {"\nnext\n", "\nnext\n"},
        {" /* a comment\n   that goes on */\nnext\n", "\nnext\n"},
        {" /* a\n b */ tail /* c */\nnext\n", "\nnext\n"},
        {" it's\nnext\n", "\nnext\n"},
        {" // c /* d\nnext\n", "\nnext\n"},
    };
    for (const auto& c : cases) {
        LexicalInput in(InputKind::FILE, c.input);
        CondSkipText::DropRestOfDirectiveLine(*in.Handle());
        EXPECT_EQ(in.Rest(), c.rest) << c.input;
    }
}

}  // namespace

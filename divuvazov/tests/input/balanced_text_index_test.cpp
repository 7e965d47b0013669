// The parenthesis index of a text under expansion: which texts get one (only
// those the argument scanner reads back unchanged), the pairs it finds, and
// the handle's use of it: the position of the "(" before the current
// character, the skip to its ")", and an argument's text pushed again read
// in place with the index shared.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "input/BalancedTextIndex.h"
#include "input/ScannerHandle.h"
#include "input/ScannerOutputBuffer.h"

namespace {

bool IsPlain(unsigned char c)
{
    return c != 0 && c != '"' && c != '\'' && c != '/' && c != '*' && c != '\t' && c != '\n';
}

// pad^count: long enough for the index.
std::string Pad(std::size_t count = BalancedTextIndex::MIN_INDEXED_SIZE)
{
    return std::string(count, 'a');
}

struct BuildCase {
    const char* name;
    std::string text;
    bool indexed;
};

void PrintTo(const BuildCase& c, std::ostream* os)
{
    *os << c.name;
}

class BalancedTextIndexBuildTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BalancedTextIndexBuildTest, IndexesOnlyTextsReadBackUnchanged)
{
    const BuildCase& c = GetParam();
    EXPECT_EQ(BalancedTextIndex::Build(c.text, IsPlain) != nullptr, c.indexed) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BalancedTextIndexBuildTest,
    ::testing::Values(BuildCase{"nested_calls", Pad() + "M(M(x, y), (z))", true},
                      BuildCase{"single_blanks", Pad() + "M( x , y)", true},
                      BuildCase{"too_short", "M(M(x))", false},
                      BuildCase{"no_parentheses", Pad() + " , x", false},
                      BuildCase{"double_blank", Pad() + "M(x  y)", false},
                      BuildCase{"blank_before_close", Pad() + "M(x )", false},
                      BuildCase{"string_literal", Pad() + "M(\")\")", false},
                      BuildCase{"character_literal", Pad() + "M(')')", false},
                      BuildCase{"slash", Pad() + "M(a/b)", false},
                      BuildCase{"tab", Pad() + "M(a\tb)", false}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

TEST(BalancedTextIndexTest, PairsEachParenthesisWithItsClose)
{
    const std::string text = Pad() + "F((a), G(b, (c)))) (";
    const std::size_t base = Pad().size();
    auto index = BalancedTextIndex::Build(text, IsPlain);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->Text(), text);
    EXPECT_EQ(index->Close(base + 1), base + 16);  // F( ... )
    EXPECT_EQ(index->Close(base + 2), base + 4);   // (a)
    EXPECT_EQ(index->Close(base + 8), base + 15);  // G( ... )
    EXPECT_EQ(index->Close(base + 12), base + 14); // (c)
    EXPECT_EQ(index->Close(base + 19), BalancedTextIndex::NO_MATCH);  // left open
    EXPECT_EQ(index->Close(base + 0), BalancedTextIndex::NO_MATCH);   // no "("
    EXPECT_EQ(index->Close(text.size() + 5), BalancedTextIndex::NO_MATCH);
}

// A file handle with a text layer pushed on a level of its own, its first
// byte current, and the output off, as an expansion reads it.
class IndexedHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle.Init();
        out.Init(&handle, false);
        handle.SetScannerOutputBuffer(&out);
        out.TurnOff();
        handle.ScannerHandleSave();
    }
    void Push(const std::string& text)
    {
        handle.InputBufferPushText(std::string_view(text));
        handle.InputBufferQworkPopFront();
    }
    void Take(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            handle.InputBufferQworkPopFront();
        }
    }

    ScannerHandle handle;
    ScannerOutputBuffer out;
};

TEST_F(IndexedHandleTest, FindsTheOpenParenthesisAndSkipsToItsClose)
{
    const std::string text = Pad() + "M(N(x), y) z";
    const std::size_t base = Pad().size();
    Push(text);
    const BalancedTextIndex* index = nullptr;
    std::size_t open = 0;
    // Not after a "(": no index position.
    EXPECT_FALSE(handle.FindIndexedParen(IsPlain, index, open));
    Take(base + 2);  // "N" is current, after "M("
    ASSERT_TRUE(handle.FindIndexedParen(IsPlain, index, open));
    EXPECT_EQ(open, base + 1);
    EXPECT_EQ(index->Close(open), base + 9);
    handle.SkipToIndexed(index->Close(open));
    EXPECT_EQ(handle.InputBufferQworkFront(), ')');
    handle.InputBufferQworkPopFront();
    EXPECT_EQ(handle.InputBufferQworkFront(), ' ');
    handle.InputBufferQworkPopFront();
    EXPECT_EQ(handle.InputBufferQworkFront(), 'z');
}

TEST_F(IndexedHandleTest, NoIndexWhileTheOutputIsOn)
{
    Push(Pad() + "M(x)");
    Take(Pad().size() + 2);
    out.TurnOn();
    const BalancedTextIndex* index = nullptr;
    std::size_t open = 0;
    EXPECT_FALSE(handle.FindIndexedParen(IsPlain, index, open));
    out.TurnOff();
    EXPECT_TRUE(handle.FindIndexedParen(IsPlain, index, open));
}

TEST_F(IndexedHandleTest, AnArgumentPushedAgainSharesTheIndex)
{
    const std::string argument = "N(" + Pad() + ", (q))";
    Push("M(" + argument + ", y)");
    Take(2);  // after "M("
    const BalancedTextIndex* index = nullptr;
    std::size_t open = 0;
    ASSERT_TRUE(handle.FindIndexedParen(IsPlain, index, open));
    handle.RememberIndexedArgument(open + 1, argument.size());

    // The argument's text on a level of its own: read in place, and the "("
    // after its "N" found in the same index.
    handle.ScannerHandleSave();
    Push(argument);
    Take(2);
    const BalancedTextIndex* inner = nullptr;
    std::size_t innerOpen = 0;
    ASSERT_TRUE(handle.FindIndexedParen(IsPlain, inner, innerOpen));
    EXPECT_EQ(inner, index);
    EXPECT_EQ(innerOpen, open + 2);
    handle.SkipToIndexed(inner->Close(innerOpen));
    handle.InputBufferQworkPopFront();
    EXPECT_TRUE(handle.InputBufferQworkEmpty());
    handle.ScannerHandleRestore();

    // A different text of the same size is copied and indexed on its own.
    std::string other = argument;
    other[0] = 'K';
    handle.ScannerHandleSave();
    Push(other);
    Take(2);
    ASSERT_TRUE(handle.FindIndexedParen(IsPlain, inner, innerOpen));
    EXPECT_NE(inner, index);
    EXPECT_EQ(innerOpen, 1u);
}

}  // namespace

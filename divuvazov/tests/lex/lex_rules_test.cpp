// The shared lexing rules: character classes, raw-string prefixes and
// delimiters, preprocessing numbers, and comments read through both cursors
// on text and source-file handles (with line splices and unclosed comments).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "lex/ByteCursor.h"
#include "lex/CharRules.h"
#include "lex/CommentRules.h"
#include "lex/PpNumberRules.h"
#include "lex/RawStringRules.h"
#include "lexical_input.h"

namespace {

// Both ends are included, so Range('0', '9') holds ten bytes. The counter is an int so that it can
// step past last even when last is the greatest char value.
std::string Range(char first, char last)
{
    std::string bytes;
    for (int c = first; c <= last; ++c) {
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

std::string BytesFrom0x80()
{
    std::string bytes;
    // An unsigned char counter would wrap from 0xFF to 0 and the loop would not end; an int
    // reaches 0x100 and stops after 128 bytes.
    for (int c = 0x80; c <= 0xFF; ++c) {
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

TEST(LexRulesTest, CharacterClassesHoldExactlyTheirBytes)
{
    using LexRules::HighBytes;
    const std::string digits = Range('0', '9');
    const std::string letters = Range('a', 'z') + Range('A', 'Z');
    struct ClassCase {
        const char* name;
        // std::function lets plain functions and lambdas share one table. IsIdentifierChar goes in
        // through lambdas because it is tested both with and without its HighBytes argument.
        std::function<bool(unsigned char)> inClass;
        std::string members;
    };
    const ClassCase cases[] = {
        {"digit", LexRules::IsDigit, digits},
        {"hex letter", LexRules::IsHexLetter, Range('a', 'f') + Range('A', 'F')},
        {"hex digit", LexRules::IsHexDigit, digits + Range('a', 'f') + Range('A', 'F')},
        {"letter or digit", LexRules::IsLetterOrDigit, letters + digits},
        // "$" is a letter of names, as gcc takes it.
        {"identifier start", LexRules::IsIdentifierStart, letters + "_$"},
        {"identifier char", [](unsigned char c) { return LexRules::IsIdentifierChar(c); }, letters + digits + "_$"},
        {"identifier char with high bytes",
         [](unsigned char c) { return LexRules::IsIdentifierChar(c, HighBytes::IDENTIFIER); },
         letters + digits + "_$" + BytesFrom0x80()},
    };
    for (const ClassCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Running over all 256 byte values checks what a class refuses as well as what it takes.
        // find() looks at the stored characters and not at the string's terminator, so byte 0
        // counts as outside every class listed here.
        for (int c = 0; c < 256; ++c) {
            const bool member = k.members.find(static_cast<char>(c)) != std::string::npos;
            EXPECT_EQ(k.inClass(static_cast<unsigned char>(c)), member) << "byte " << c;
        }
    }
}

TEST(LexRulesTest, RawStringPrefixesAndDelimiters)
{
    struct PrefixCase {
        std::string_view text;
        bool isPrefix;        // the whole text is a prefix
        // The prefix must be the whole last word: "f(u8R" ends in one because "(" breaks the word,
        // while "xR" and "1R" do not because their first character joins the R. A blank after the
        // R, as in "a R ", also makes this false.
        bool endsInPrefix;    // the word at its end is one
    };
    const PrefixCase cases[] = {
        {"R", true, true},        {"LR", true, true},       {"uR", true, true},   {"UR", true, true},
        {"u8R", true, true},      {"u8", false, false},     {"r", false, false},  {"LLR", false, false},
        {"U8R", false, false},    {"", false, false},       {"x = R", false, true}, {"f(u8R", false, true},
        {"xR", false, false},     {"1R", false, false},     {"a R ", false, false},
    };
    for (const PrefixCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(LexRules::IsRawStringPrefix(c.text), c.isPrefix);
        EXPECT_EQ(LexRules::EndsInRawStringPrefix(c.text), c.endsInPrefix);
    }
    // These eight bytes are the whole refused set. "(" and the double quote are therefore expected
    // to pass this check, so a caller that ends a delimiter at "(" has to look for it separately.
    const std::string forbidden = " )\\\t\v\f\n\r";
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(LexRules::IsRawDelimiterChar(static_cast<unsigned char>(c)),
                  forbidden.find(static_cast<char>(c)) == std::string::npos)
            << "byte " << c;
    }
    // This limit is not the one the Omit literal readers work with: their tests accept a delimiter
    // of 17 characters and refuse the 18th.
    EXPECT_EQ(LexRules::RAW_DELIMITER_MAX, 16u);
}

TEST(LexRulesTest, PreprocessingNumbers)
{
    struct ContinueCase {
        // The previous byte matters for signs: "+" and "-" go on with a number after e, E, p or P,
        // so "1e+" continues, but "1+", "x-" and "f+" stop before the sign.
        unsigned char previous;
        unsigned char c;
        bool continues;
    };
    const ContinueCase continues[] = {
        {'1', '2', true}, {'1', 'x', true}, {'1', '_', true}, {'1', '.', true}, {'e', '+', true},
        {'E', '-', true}, {'p', '-', true}, {'P', '+', true}, {'1', '+', false}, {'x', '-', false},
        {'1', '\'', false}, {'1', ' ', false}, {'f', '+', false},
        // The bytes of UTF-8 sequences go on with a number (1\u00e9 is one
        // preprocessing number to gcc); the marker bytes never do.
        {'1', 0xC3, true}, {'1', 0xA9, true}, {'1', 0xF4, true}, {'1', 0xFC, false}, {'1', 0xFB, false},
    };
    for (const ContinueCase& c : continues) {
        // The casts are required: a braced list of unsigned char variables would be a narrowing
        // conversion to char and would not compile.
        const std::string pair = {static_cast<char>(c.previous), static_cast<char>(c.c)};
        SCOPED_TRACE(pair);
        EXPECT_EQ(LexRules::ContinuesPpNumber(c.previous, c.c), c.continues);
    }
    // A quote is judged by both of its neighbours, which is why ContinuesPpNumber refuses it after
    // '1' and this separate rule exists. Letters and "_" count as neighbours as well as digits;
    // another quote or a dot does not.
    EXPECT_TRUE(LexRules::IsDigitSeparatorBetween('0', 'F'));
    EXPECT_TRUE(LexRules::IsDigitSeparatorBetween('x', '_'));
    EXPECT_FALSE(LexRules::IsDigitSeparatorBetween('1', '\''));
    EXPECT_FALSE(LexRules::IsDigitSeparatorBetween('.', '1'));

    struct EndsCase {
        std::string_view text;
        // The last word has to start as a number: "a1" and "_1" are identifiers that end in
        // digits. The search backwards must also pass an exponent's sign in "1e+5" and a separator
        // in "10'000", and a blank after the digits makes the answer false.
        bool endsInNumber;
    };
    const EndsCase ends[] = {
        {"0x7FFF", true}, {"a + 10", true},  {"1.5e3", true}, {"10'000", true}, {"1e+5", true},
        {"a1", false},    {"10 ", false},    {"", false},     {"x.5", false},   {"1.", false},
        {"_1", false},    {"f(0xffff", true},
    };
    for (const EndsCase& c : ends) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(LexRules::EndsInPpNumber(c.text), c.endsInNumber);
    }
}

// What a comment rule does on one input: whether the comment closed, and
// what stays in the input after it.
struct CommentCase {
    const char* name;
    // Chooses between SkipLineCommentBody and SkipBlockCommentBody.
    bool lineComment;
    std::string input;  // after the comment's opening characters
    bool closed;
    std::string rest;
    // Line splices are joined on source files only; a source file always
    // ends in a line feed, so a line comment is open only on a text.
    enum Kinds { BOTH, FILE_ONLY, TEXT_ONLY } kinds;
};

const CommentCase kCommentCases[] = {
    {"block", false, " a * b **/rest\n", true, "rest\n", CommentCase::BOTH},
    {"block of stars", false, "***/x\n", true, "x\n", CommentCase::BOTH},
    {"block over lines", false, "a\n*\n/ */y\n", true, "y\n", CommentCase::BOTH},
    {"block closing at once", false, "*/\n", true, "\n", CommentCase::BOTH},
    {"slash star inside a block", false, " /* x */z\n", true, "z\n", CommentCase::BOTH},
    {"stars and slashes apart", false, " / * /** * / **x*/ ***/r\n", true, " ***/r\n", CommentCase::BOTH},
    {"star at a line end", false, "a*\n*\n/*\n*/s\n", true, "s\n", CommentCase::BOTH},
    {"open block", false, "a * /\n", false, "", CommentCase::BOTH},
    {"open block ending in a star", false, "a *", false, "", CommentCase::BOTH},
    {"line", true, " c /* d\nnext\n", true, "\nnext\n", CommentCase::BOTH},
    {"empty line", true, "\nx\n", true, "\nx\n", CommentCase::BOTH},
    {"open line", true, " c", false, "", CommentCase::TEXT_ONLY},
    {"line at the end of a file", true, " c", true, "\n", CommentCase::FILE_ONLY},
    {"line spliced onto the next", true, " c \\\nstill\nnext\n", true, "\nnext\n", CommentCase::FILE_ONLY},
    {"block closing over a splice", false, " a *\\\n/b\n", true, "b\n", CommentCase::FILE_ONLY},
};

// The cursor type is the way of reading under test and kind is the handle it reads from; cases
// that do not apply to that kind are passed over.
template <class Cursor>
void RunCommentCases(InputKind kind)
{
    for (const CommentCase& c : kCommentCases) {
        if ((c.kinds == CommentCase::FILE_ONLY && kind != InputKind::FILE) ||
            (c.kinds == CommentCase::TEXT_ONLY && kind != InputKind::TEXT)) {
            continue;
        }
        SCOPED_TRACE(std::string(c.name) + " on a " + InputKindName(kind) + " handle");
        LexicalInput input(kind, c.input);
        Cursor cursor(*input.Handle());
        const bool closed =
            c.lineComment ? LexRules::SkipLineCommentBody(cursor) : LexRules::SkipBlockCommentBody(cursor);
        EXPECT_EQ(closed, c.closed);
        // The cursor is still alive here, so a skip has to leave the handle's own position just
        // after the comment before it returns; a cursor that wrote its position back on
        // destruction would fail this check.
        EXPECT_EQ(input.Rest(), c.rest);
    }
}

TEST(LexRulesTest, CommentsThroughTheHandleCursor)
{
    RunCommentCases<LexRules::HandleCursor>(InputKind::TEXT);
    RunCommentCases<LexRules::HandleCursor>(InputKind::FILE);
}

TEST(LexRulesTest, CommentsThroughTheFileTextCursor)
{
    // This cursor is run on source-file handles alone, so the TEXT_ONLY case is not met here.
    RunCommentCases<LexRules::FileTextCursor>(InputKind::FILE);
}

TEST(LexRulesTest, ByteZeroInsideACommentOfAFile)
{
    // The explicit lengths, 9 here and 7 below, keep the bytes after the embedded 0; built from
    // the bare literal, the string would stop at " a".
    const std::string block(" a\0b */x\n", 9);
    const std::string line(" a\0b\nx\n", 7);
    {
        // The handle's input ends at the byte 0.
        LexicalInput input(InputKind::FILE, block);
        LexRules::HandleCursor cursor(*input.Handle());
        EXPECT_FALSE(LexRules::SkipBlockCommentBody(cursor));
    }
    {
        // In a file's text it is one more character of the comment.
        LexicalInput input(InputKind::FILE, block);
        LexRules::FileTextCursor cursor(*input.Handle());
        EXPECT_TRUE(LexRules::SkipBlockCommentBody(cursor));
        EXPECT_EQ(input.Rest(), "x\n");
    }
    {
        LexicalInput input(InputKind::FILE, line);
        LexRules::FileTextCursor cursor(*input.Handle());
        EXPECT_TRUE(LexRules::SkipLineCommentBody(cursor));
        EXPECT_EQ(input.Rest(), "\nx\n");
    }
}

TEST(LexRulesTest, PeekSecondLeavesTheInputAsItWas)
{
    struct PeekCase {
        InputKind kind;
        std::string input;
        // An int, so that -1 for a missing second character differs from every byte value.
        int second;
    };
    const PeekCase cases[] = {
        {InputKind::TEXT, "ab", 'b'},  {InputKind::TEXT, "a", -1},  {InputKind::TEXT, "", -1},
        {InputKind::FILE, "ab\n", 'b'}, {InputKind::FILE, "a\n", '\n'},
    };
    for (const PeekCase& c : cases) {
        SCOPED_TRACE(c.input + " on a " + InputKindName(c.kind) + " handle");
        LexicalInput input(c.kind, c.input);
        EXPECT_EQ(LexRules::PeekSecond(*input.Handle()), c.second);
        // Rest() must give back the whole input, which shows that looking two characters ahead
        // consumed nothing. The file inputs carry their final line feed so that this comparison
        // holds for them too.
        EXPECT_EQ(input.Rest(), c.input);
    }
}

}  // namespace

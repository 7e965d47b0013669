// Token kinds, values and errors of the tokenizer, read from a source file
// (file handle, with its output) and from a definition text (text handle).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempTree.h"
#include "TokenDriver.h"
#include "lex/TokenScanner.h"

namespace {

struct Token {
    std::uint32_t type;
    std::string text;         // identifier, or string body in string mode
    std::int64_t value = 0;   // constants
    bool isUnsigned = false;  // constants

    bool operator==(const Token& o) const { return type == o.type && text == o.text; }
};

std::string Show(const std::vector<Token>& tokens)
{
    std::string s;
    for (const Token& t : tokens) {
        s += std::to_string(t.type);
        if (!t.text.empty()) {
            s += "(" + t.text + ")";
        }
        s += " ";
    }
    return s;
}

std::string Kinds(const std::vector<Token>& tokens)
{
    std::string s;
    for (const Token& t : tokens) {
        s += (s.empty() ? "" : " ") + std::to_string(t.type);
    }
    return s;
}

struct Tokenized {
    int rc = 0;  // of the last read
    std::vector<Token> tokens;
};

// Reads tokens until the end of the input or an error.
Tokenized ReadAll(TokenScanner& ts, bool stringMode)
{
    Tokenized r;
    for (int guard = 0; guard < 1000; ++guard) {
        if (stringMode) {
            ts.SetFlagStringLiteral();
        }
        r.rc = ts.ParseNextToken();
        if (r.rc != 0) {
            return r;
        }
        Token t{ts.GetCurToken(), ""};
        if (t.type == Divuvazov::TOKEN_IDENTIFIER) {
            ts.GetIdBuf(t.text);
        } else if (t.type == Divuvazov::TOKEN_STRING || t.type == Divuvazov::TOKEN_HEADER_NAME) {
            ts.GetStringBuf(t.text);
        } else if (t.type == Divuvazov::TOKEN_NUMBER) {
            t.value = ts.GetNumberInfo().value;
            t.isUnsigned = ts.GetNumberInfo().isUnsigned;
        }
        r.tokens.push_back(t);
        if (t.type == Divuvazov::TOKEN_EOF) {
            return r;
        }
    }
    ADD_FAILURE() << "no end of input";
    return r;
}

Tokenized FromFile(const std::string& text, bool stringMode = false)
{
    TempTree t;
    std::string src = t.Write("in.c", text);
    TokenDriver d;
    if (d.Open(src, t.Path("out.i")) != 0) {
        ADD_FAILURE() << "cannot open";
        return {};
    }
    return ReadAll(*d.scanner, stringMode);
}

Tokenized FromText(const std::string& text, bool stringMode = false)
{
    TokenDriver d;
    ScannerHandle handle(Divuvazov::SCANNER_TEXT_HANDLE);
    handle.TextBufferPushBack(std::vector<unsigned char>(text.begin(), text.end()));
    Divuvazov::ScannerIO io = d.io;
    io.scannerHandle = &handle;
    TokenScanner ts(&io);
    return ReadAll(ts, stringMode);
}

class TokenKinds : public ::testing::Test {
protected:
    void SetUp() override { LogCapture::Clear(); }
};

struct KindCase {
    const char* input;
    const char* kinds;  // token numbers of both handles, the final 34 35 not included
};

TEST_F(TokenKinds, PunctuatorsAndLiteralsOnBothHandles)
{
    const KindCase cases[] = {
        {"a<<=b", "31 18 20 31"},
        {"x...y", "31 27 31"},
        {"x..y", "31 36 31"},
        {"##", "21 21"},
        {"+ - * / % ! & | ^ && || < <= > >= == != << >> = # ~ ( ) ? ... : ,",
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 24 25 26 27 28 29"},
        // "$" is a letter of names, as gcc takes it.
        {"$ a$b $1 1$", "31 31 31 30 31"},
        {"; [ ] { } @ += -= *= /= %= ^= &= |= ++ -- -> ->* .* .", "36 36 36 36 36 36 36 36 36 36 36 36 36 36 36 36 36 36 36 36"},
        {"a->*b a->b a-->b", "31 36 31 31 36 31 31 36 14 31"},
        {"<<<=>>>=!==", "18 13 19 15 17 20"},
        {"'ab' 1.5 .5 0x1F 1e10 12f 123abc", "30 36 36 30 36 36 30 31"},
        {"\"s\\\"t\" L\"w\" u\"x\" U\"y\" u8\"z\" R\"d(r)\")d\" LR\"(a)\" uR\"(b)\" UR\"(c)\" u8R\"(d)\"",
         "36 36 36 36 36 36 36 36 36 36"},
        {"L'a' u'b' U'c' u8'd' 'e'", "30 30 30 30 30"},
        {"L Lx R_ U2 u8 u8x uR8 LRx", "31 31 31 31 31 31 31 31"},
        {"<a.h>", "12 31 36 31 14"},
        {"a /* x */ b", "31 31"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.input);
        std::string text = std::string(c.input) + "\n";
        Tokenized file = FromFile(text);
        EXPECT_EQ(file.rc, 0);
        EXPECT_EQ(Kinds(file.tokens), std::string(c.kinds) + " 34 35") << Show(file.tokens);
        Tokenized def = FromText(text);
        EXPECT_EQ(def.rc, 0);
        EXPECT_EQ(Kinds(def.tokens), std::string(c.kinds) + " 34 35") << Show(def.tokens);
    }
    EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
}

TEST_F(TokenKinds, IdentifiersAndConstantValues)
{
    Tokenized r = FromFile("abc _x1 L'A' u8'\\xe9' 'ab' U'\\u20AC' 0x1F 18446744073709551615 07\n");
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.tokens.size(), 11u) << Show(r.tokens);
    EXPECT_EQ(r.tokens[0].text, "abc");
    EXPECT_EQ(r.tokens[1].text, "_x1");
    EXPECT_EQ(r.tokens[2].value, 65);
    EXPECT_EQ(r.tokens[3].value, 0xE9);
    EXPECT_EQ(r.tokens[4].value, 0x6162);
    EXPECT_EQ(r.tokens[5].value, 0x20AC);
    EXPECT_EQ(r.tokens[6].value, 31);
    EXPECT_FALSE(r.tokens[6].isUnsigned);
    EXPECT_EQ(static_cast<std::uint64_t>(r.tokens[7].value), 18446744073709551615ull);
    EXPECT_TRUE(r.tokens[7].isUnsigned);
    EXPECT_EQ(r.tokens[8].value, 7);
}

TEST_F(TokenKinds, CommentsOnFileAndTextHandles)
{
    // A line comment takes its line feed: on a file that is the line's end
    // (token 34); in a definition text it is only skipped.
    const std::string text = "a /* c\n d */ b // e\nc\n";
    EXPECT_EQ(Kinds(FromFile(text).tokens), "31 31 34 31 34 35");
    EXPECT_EQ(Kinds(FromText(text).tokens), "31 31 31 34 35");
}

TEST_F(TokenKinds, StringModeReturnsBodies)
{
    Tokenized r = FromFile("<sys/a\\b.h> \"q\\n.h\" u8\"x\"\n", true);
    ASSERT_EQ(r.rc, 0);
    ASSERT_GE(r.tokens.size(), 3u) << Show(r.tokens);
    EXPECT_EQ(r.tokens[0], (Token{33, "sys/a\\b.h"}));
    EXPECT_EQ(r.tokens[1], (Token{32, "q\\n.h"}));
    EXPECT_EQ(r.tokens[2], (Token{32, "x"}));
    // A text handle skips strings even in string mode and has no header names.
    EXPECT_EQ(Kinds(FromText("<a> \"b\"\n", true).tokens), "12 31 14 36 34 35");
}

struct ErrorCase {
    const char* input;
    const char* message;
};

TEST_F(TokenKinds, UnrecognizedBytesFailWithTheirMessage)
{
    const ErrorCase cases[] = {
        {"a \\ b\n", "unrecognized preprocessor token \\ "},
        {"`\n", "unrecognized preprocessor token ` "},
        // A control character is named by its escape, as a log line
        // writes every text it names.
        {"\x01\n", "unrecognized preprocessor token \\x01 "},
        {"\x1b[2K\n", "unrecognized preprocessor token \\x1b "},
        {"\x7F\n", "unrecognized preprocessor token \\x7f "},
        {"1LLL\n", "Redundant L suffix."},
        {"R\"abc(x\n", "raw string literal is not closed"},
        {"R\"a b(x)a b\"\n", "invalid dchar ' ' maximum of 17 is exceeded"},
        {"R\"a\n(x)a\n\"\n", "invalid dchar '\\n' maximum of 17 is exceeded"},
        {"a /* open\n", "/* comment is not closed with */"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.input);
        LogCapture::Clear();
        Tokenized r = FromFile(c.input);
        EXPECT_EQ(r.rc, -1);
        EXPECT_TRUE(LogCapture::Has("ERROR", c.message)) << testing::PrintToString(LogCapture::Texts("ERROR"));
    }
    // The no-expand marker has no meaning in a definition text.
    LogCapture::Clear();
    EXPECT_EQ(FromText("\xFB" "a\n").rc, -1);
    EXPECT_TRUE(LogCapture::Has("ERROR", "unrecognized preprocessor token!"));
}

// A quote that its line leaves open is one token of its own up to the line
// end, with gcc's warning naming the line, and the run goes on; in a text
// (a macro's replacement) the quote came from its definition and is not
// warned of again.
TEST_F(TokenKinds, OpenQuoteIsATokenToTheLineEnd)
{
    const struct {
        const char* input;
        const char* kinds;
        char quote;
    } cases[] = {
        {"'ab\n", "36 34 35", '\''},
        {"it's x\n", "31 36 34 35", '\''},
        {"a \"b c\n", "31 36 34 35", '"'},
        {"L'x\n", "36 34 35", '\''},
        {"u8\"x\n", "36 34 35", '"'},
        {"x\n'\n", "31 34 36 34 35", '\''},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        LogCapture::Clear();
        Tokenized r = FromFile(c.input);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(Kinds(r.tokens), c.kinds) << Show(r.tokens);
        ASSERT_EQ(LogCapture::Texts("WARNING").size(), 1u);
        const std::string warning = LogCapture::Texts("WARNING")[0];
        EXPECT_EQ(warning.rfind(std::string("missing terminating ") + c.quote + " character. In file(", 0), 0u)
            << warning;
        const std::string line = std::string(c.input).rfind("x\n'", 0) == 0 ? "line(2)." : "line(1).";
        EXPECT_EQ(warning.substr(warning.size() - line.size()), line);
        EXPECT_TRUE(LogCapture::Texts("ERROR").empty());

        LogCapture::Clear();
        Tokenized def = FromText(c.input);
        EXPECT_EQ(def.rc, 0);
        EXPECT_TRUE(LogCapture::Texts("WARNING").empty());
    }
}

// The no-expand marker that an expansion leaves before a name of the macro
// being expanded reads that name as it stands. A source file's own byte
// 0xFB is no marker but a character of its own, as gcc reads it.
TEST_F(TokenKinds, NoExpandMarkerReadsTheNextIdentifier)
{
    TempTree t;
    const std::string src = t.Write("in.c", "abc\n");
    TokenDriver d;
    ASSERT_EQ(d.Define("abc abc x"), 0);
    ASSERT_EQ(d.Open(src, t.Path("out.i")), 0);
    Tokenized r = ReadAll(*d.scanner, false);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(Show(r.tokens), "31(abc) 31(x) 34 35 ");

    Tokenized own = FromFile("\xFB" "abc \xFB" "\xFB x\n");
    ASSERT_EQ(own.rc, 0);
    EXPECT_EQ(Show(own.tokens), "36 31(abc) 36 36 31(x) 34 35 ");
}

// Bytes from 0x80 on: the UTF-8 of a character that names may hold is a
// name's (at its start too), any other valid UTF-8 sequence and any byte
// of no valid sequence a character of its own, as gcc reads them in C. A
// number takes them as its letters.
TEST_F(TokenKinds, BytesFromHexEightyOn)
{
    const KindCase cases[] = {
        {"na\xC3\xAFve \xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80", "31 31 31"},
        {"a\xC3\x97" "b", "31 36 31"},          // U+00D7 is no name's
        {"a\xC2\xA0" "b", "31 36 31"},          // nor is the no-break space
        {"a\xFF" "b \xFE \x80", "31 36 31 36 36"},
        {"a\xC3" "b", "31 36 31"},               // a lead byte without its continuation
        {"\xC0\x80 \xED\xA0\x80", "36 36 36 36 36"},  // overlong, surrogate: byte by byte
        {"1\xC3\xA9 1\xC3\x97", "30 31 30 36"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.input);
        Tokenized r = FromFile(std::string(c.input) + "\n");
        ASSERT_EQ(r.rc, 0);
        std::string kinds = Kinds(r.tokens);
        EXPECT_EQ(kinds.substr(0, kinds.size() - 6), c.kinds);
    }
    EXPECT_EQ(Show(FromFile("na\xC3\xAFve\n").tokens), "31(na\xC3\xAFve) 34 35 ");
}

// A raw string starts only where its prefix is a whole name.
TEST_F(TokenKinds, RawStringPrefixMustBeAWholeName)
{
    const KindCase cases[] = {
        {"ERR\"x\"", "31 36"},
        {"ERR\"(x)\"", "31 36"},
        {"xR\"(a\"b\")\"", "31 36 31 36"},
        {"1R\"x\"", "30 31 36"},
        {"R\"x(a\")x\"", "36"},
        {"u8R\"(a)\" LR\"(\")\"", "36 36"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.input);
        std::string text = std::string(c.input) + "\n";
        Tokenized r = FromFile(text);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(Kinds(r.tokens), std::string(c.kinds) + " 34 35") << Show(r.tokens);
    }
    Tokenized r = FromFile("ERR\"x\"\n");
    ASSERT_FALSE(r.tokens.empty());
    EXPECT_EQ(r.tokens[0].text, "ERR");
}

struct NumberCase {
    const char* input;
    std::uint32_t type;
    std::uint64_t value;
    bool isUnsigned;
    const char* rest;  // kinds after the number
};

// Digit separators continue a number instead of opening a character constant.
TEST_F(TokenKinds, DigitSeparatorsContinueTheNumber)
{
    const NumberCase cases[] = {
        {"10'000", 30, 10000, false, ""},
        {"1'000'000ULL", 30, 1000000, true, ""},
        {"0x7FFF'FFFF", 30, 0x7FFFFFFF, false, ""},
        {"0xFFFF'FFFF'FFFF'FFFF", 30, 0xFFFFFFFFFFFFFFFFull, true, ""},
        {"0b1010'1010", 30, 170, false, ""},
        {"0'17", 30, 15, false, ""},
        {"1'0 + 'a'", 30, 10, false, "1 30"},
        {"1'000.5", 36, 0, false, ""},
        {"1.000'5e+1'0", 36, 0, false, ""},
        {"0x1'Ap-3", 36, 0, false, ""},
        // A quote that no digit follows opens a character constant, here
        // one that the line leaves open.
        {"1'2'", 30, 12, false, "36"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.input);
        LogCapture::Clear();
        Tokenized r = FromFile(std::string(c.input) + "\n");
        EXPECT_EQ(r.rc, 0);
        ASSERT_FALSE(r.tokens.empty());
        EXPECT_EQ(r.tokens[0].type, c.type) << Show(r.tokens);
        if (c.type == 30) {
            EXPECT_EQ(static_cast<std::uint64_t>(r.tokens[0].value), c.value);
            EXPECT_EQ(r.tokens[0].isUnsigned, c.isUnsigned);
        }
        std::string expected = std::to_string(c.type) + (*c.rest ? std::string(" ") + c.rest : "") + " 34 35";
        EXPECT_EQ(Kinds(r.tokens), expected) << Show(r.tokens);
        EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
    }
    // Past the 64 bits a separated number overflows like any other.
    LogCapture::Clear();
    EXPECT_EQ(FromFile("18446744073709551615'0\n").rc, -1);
    EXPECT_TRUE(LogCapture::Has("ERROR", "Overflow."));
}

// A byte 0 in a file is white space: the rest of the file is still read.
TEST_F(TokenKinds, NulByteInAFileIsWhiteSpace)
{
    const std::string text = std::string("a\0b\n\0#x\n", 8);
    Tokenized r = FromFile(text);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(Show(r.tokens), "31(a) 31(b) 34 21 31(x) 34 35 ");
    EXPECT_EQ(LogCapture::Texts("WARNING").size(), 2u);
    EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
    // One warning per line; inside comments a byte 0 is part of the comment.
    LogCapture::Clear();
    r = FromFile(std::string("\0\0x\0\n/* \0 */ y // \0\nz\n", 22));
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(Show(r.tokens), "31(x) 34 31(y) 34 31(z) 34 35 ");
    EXPECT_EQ(LogCapture::Texts("WARNING").size(), 1u);
    EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
    // In a definition text the byte 0 still ends the input.
    EXPECT_EQ(Kinds(FromText(std::string("a\0b\n", 4)).tokens), "31 35");
}

}  // namespace

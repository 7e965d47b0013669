// Comment, white-space, identifier and literal readers, on text handles and
// on source-file handles (both ways of reading must agree).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/ChTypeLogger.h"
#include "LogCapture.h"
#include "macro/MacroScanner.h"
#include "lex/Omit.h"
#include "lexical_input.h"

namespace {

// Tests that loop over this table expect the same results from both kinds of handle.
const InputKind kKinds[] = {InputKind::TEXT, InputKind::FILE};

struct SkipCase {
    const char* name;
    std::function<int(ScannerHandle*)> reader;
    // OmitCComment and OmitCppComment start after the comment's opening characters, so their
    // inputs leave those out; OmitWhiteSpace has to find the opening itself, so its inputs contain
    // it.
    std::string input;
    // 0 when the reader finished, -1 when a comment was still open at the end of the input.
    int result;
    std::string rest;   // what stays in the input
    std::string error;  // the ERROR line, empty for none
};

class OmitTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture. Clearing after Init means a test starts with an empty
    // capture, so messages logged by an earlier test cannot satisfy or break its checks.
    void SetUp() override
    {
        ChTypeLogger::Init();
        LogCapture::Clear();
    }
};

TEST_F(OmitTest, CommentAndWhiteSpaceSkipping)
{
    const std::string openC = "/* comment is not closed with */";
    const std::string openCpp = "// comment is not closed with newline";
    // The readers treat a line feed differently: OmitCppComment consumes the one that ends its
    // comment, while OmitWhiteSpace stops in front of it, also after a line comment. A slash that
    // opens no comment must stay in the input, so " /x" leaves "/x".
    const SkipCase cases[] = {
        {"block comment", Omit::OmitCComment, " a * b **/rest", 0, "rest", ""},
        {"block comment of stars", Omit::OmitCComment, "***/x", 0, "x", ""},
        {"block comment over lines", Omit::OmitCComment, "a\n*\n/ */y\n", 0, "y\n", ""},
        {"open block comment", Omit::OmitCComment, "a * /", -1, "", openC},
        {"line comment", Omit::OmitCppComment, " c /* d\nnext\n", 0, "next\n", ""},
        {"white space", Omit::OmitWhiteSpace, " /* c */\t\r x y", 0, "x y", ""},
        {"slash opening no comment", Omit::OmitWhiteSpace, " /x", 0, "/x", ""},
        {"star", Omit::OmitWhiteSpace, "\t*x", 0, "*x", ""},
        {"line feed", Omit::OmitWhiteSpace, " \n x", 0, "\n x", ""},
        {"line comment keeps its line feed", Omit::OmitWhiteSpace, " // c\nx", 0, "\nx", ""},
        {"two comments", Omit::OmitWhiteSpace, "/**/ /* */ // z\n", 0, "\n", ""},
        {"open comment in white space", Omit::OmitWhiteSpace, " /* open", -1, "", openC},
        {"nothing to skip", Omit::OmitWhiteSpace, "x", 0, "x", ""},
    };
    for (InputKind kind : kKinds) {
        for (const SkipCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on a " + InputKindName(kind) + " handle");
            // Cleared for each case, as an error from an open comment would otherwise fail the
            // next case that expects none.
            LogCapture::Clear();
            // A source file always ends in a line feed.
            LexicalInput input(kind, c.input + "\n");
            EXPECT_EQ(c.reader(input.Handle()), c.result);
            EXPECT_EQ(input.Rest(), c.result == 0 ? c.rest + "\n" : c.rest);
            if (c.error.empty()) {
                EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
            } else {
                EXPECT_TRUE(LogCapture::Has("ERROR", c.error));
            }
        }
    }
}

TEST_F(OmitTest, LineCommentWithoutLineFeedOnText)
{
    // Possible on a text handle alone, because a source file would supply the line feed that
    // closes the comment.
    LexicalInput input(InputKind::TEXT, " c");
    EXPECT_EQ(Omit::OmitCppComment(input.Handle()), -1);
    EXPECT_TRUE(LogCapture::Has("ERROR", "// comment is not closed with newline"));
    LexicalInput ws(InputKind::TEXT, " // c");
    // OmitWhiteSpace passes on the failure of the line comment it met and does not count the end
    // of the text as the end of white space.
    EXPECT_EQ(Omit::OmitWhiteSpace(ws.Handle()), -1);
}

TEST_F(OmitTest, IdentifierStopsAtTheFirstOtherCharacter)
{
    for (InputKind kind : kKinds) {
        SCOPED_TRACE(InputKindName(kind));
        // "$" is a letter of names, as gcc takes it.
        LexicalInput input(kind, "ab_9$c-d\n");
        std::string id;
        Omit::InIdentifier(input.Handle(), id);
        EXPECT_EQ(id, "ab_9$c");
        // The character that ends the name is not consumed.
        EXPECT_EQ(input.Rest(), "-d\n");
        LexicalInput bytes(kind, "Zz0 \n");
        // The overload that fills a byte vector must stop at the same place as the string one.
        std::vector<unsigned char> raw;
        Omit::InIdentifier(bytes.Handle(), raw);
        EXPECT_EQ(std::string(raw.begin(), raw.end()), "Zz0");
    }
}

struct LiteralCase {
    const char* name;
    char kind;  // '"' string, '\'' character, 'R' raw string
    // Starts after the opening quote; for a raw string that means at the delimiter, after R and
    // its quote.
    std::string input;
    int result;
    // Holds what was read, with the closing quote but without the opening one. On a failure it
    // holds what was read up to then, including the refused character.
    std::string copied;     // the plain copy
    // Left empty where the escaped copy is not compared.
    std::string stringize;  // the escaping copy (only checked when the literal closes)
    std::string rest;
    std::string error;
};

// The type of the last argument picks the Omit overload: a std::string receives the plain copy. A
// kind other than the two quote characters is read as a raw string.
int ReadLiteral(char kind, ScannerHandle* handle, std::string& plain)
{
    if (kind == '"') {
        return Omit::OmitStrLiteral(handle, plain);
    }
    if (kind == '\'') {
        return Omit::OmitCharLiteral(handle, plain);
    }
    return Omit::OmitRawStrLiteral(handle, plain);
}

// The same choice for the escaping copy, where the TransformStr writes into the string it was
// built on.
int ReadLiteral(char kind, ScannerHandle* handle, MacroScanner::TransformStr& out)
{
    if (kind == '"') {
        return Omit::OmitStrLiteral(handle, out);
    }
    if (kind == '\'') {
        return Omit::OmitCharLiteral(handle, out);
    }
    return Omit::OmitRawStrLiteral(handle, out);
}

TEST_F(OmitTest, LiteralsPlainAndEscapedForStringizing)
{
    const std::string dchar17 = "abcdefghijklmnopq";
    // The escaping copy puts a backslash before double quotes, backslashes and question marks, and
    // leaves single quotes and line feeds alone. For the input a\\" x the second backslash is
    // itself escaped, so the quote closes the literal; the two backslashes become four and the
    // quote gets one of its own. In "markers" the bytes 0xFB 0xFC 0xFD come out as a single 0xFD.
    // For raw strings, a ")" met while a close is being matched starts a new match, so "xy(a)x)xy"
    // followed by a quote is a whole literal.
    const LiteralCase cases[] = {
        {"string", '"', "ab c\" x", 0, "ab c\"", R"(ab c\")", " x", ""},
        {"escaped backslash closes", '"', R"(a\\" x)", 0, R"(a\\")", R"(a\\\\\")", " x", ""},
        {"escaped quote goes on", '"', R"(a\" b" x)", 0, R"(a\" b")", R"(a\\\" b\")", " x", ""},
        {"question mark", '"', "?\?=\"", 0, "?\?=\"", R"(\?\?=\")", "", ""},
        {"markers", '"', "a\xFB\xFC\xFD" "b\"", 0, "a\xFB\xFC\xFD" "b\"", "a\xFD" "b\\\"", "", ""},
        // A text that ends inside a literal ends it, without a message: the
        // quote came from a line that left it open, warned of there.
        {"open string", '"', "abc", 0, "abc", "", "", ""},
        {"character", '\'', "x' y", 0, "x'", "x'", " y", ""},
        {"escaped quote in character", '\'', R"(\'' y)", 0, R"(\'')", R"(\\'')", " y", ""},
        {"double quote in character", '\'', "\"'", 0, "\"'", R"(\"')", "", ""},
        {"open character", '\'', "ab", 0, "ab", "", "", ""},
        {"raw string", 'R', "(a)b)\"x", 0, "(a)b)\"", R"((a)b)\")", "x", ""},
        {"raw restarts on )", 'R', "xy(a)x)xy\"z", 0, "xy(a)x)xy\"", "", "z", ""},
        {"raw delimiter without quote", 'R', "xy(a)xyb)xy)xy\"z", 0, "xy(a)xyb)xy)xy\"", "", "z", ""},
        {"raw escaping", 'R', "(a\"b\\?)\"", 0, "(a\"b\\?)\"", R"((a\"b\\\?)\")", "", ""},
        {"raw line feeds", 'R', "(\n)\"\n", 0, "(\n)\"", "(\n)\\\"", "\n", ""},
        {"raw 17-character delimiter", 'R', dchar17 + "(x)" + dchar17 + "\"!", 0, dchar17 + "(x)" + dchar17 + "\"",
         "", "!", ""},
        {"raw 17-character delimiter, long close", 'R',
         dchar17 + "()" + dchar17 + "Q)" + dchar17 + dchar17 + ")" + dchar17 + "\"", 0,
         dchar17 + "()" + dchar17 + "Q)" + dchar17 + dchar17 + ")" + dchar17 + "\"", "", "", ""},
        {"raw 18-character delimiter", 'R', dchar17 + "r(x)\"", -1, dchar17 + "r", "", "(x)\"",
         "invalid dchar 'r' maximum of 17 is exceeded"},
        {"raw blank in delimiter", 'R', "a b(x)a b\"", -1, "a ", "", "b(x)a b\"",
         "invalid dchar ' ' maximum of 17 is exceeded"},
        {"raw backslash in delimiter", 'R', "a\\(x)\"", -1, "a\\", "", "(x)\"",
         "invalid dchar '\\' maximum of 17 is exceeded"},
        {"raw ) in delimiter", 'R', ")(x)\"", -1, ")", "", "(x)\"", "invalid dchar ')' maximum of 17 is exceeded"},
        {"open raw string", 'R', "d(abc)d", -1, "d(abc)d", "", "", "raw string literal is not closed"},
    };
    for (const LiteralCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture::Clear();
        LexicalInput input(InputKind::TEXT, c.input);
        std::string plain;
        EXPECT_EQ(ReadLiteral(c.kind, input.Handle(), plain), c.result);
        EXPECT_EQ(plain, c.copied);
        // A refused delimiter character has already been consumed and copied: for "a b(x)" the
        // copy is "a " and the input goes on at "b". The message is the same for a forbidden
        // character and for one too many.
        EXPECT_EQ(input.Rest(), c.rest);
        if (c.error.empty()) {
            EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
        } else {
            EXPECT_TRUE(LogCapture::Has("ERROR", c.error));
        }
        // The escaped text is compared only for literals that closed or ended without failure and
        // for which the table gives one.
        if (c.result == 0 && !c.stringize.empty()) {
            // The first reading used up its input, so the escaping overload gets a fresh handle on
            // the same text.
            LexicalInput again(InputKind::TEXT, c.input);
            std::string text;
            MacroScanner::TransformStr out(text);
            EXPECT_EQ(ReadLiteral(c.kind, again.Handle(), out), 0);
            EXPECT_EQ(text, c.stringize);
        }
    }
}

// On a source file a quoted literal still open at the end of its line ends
// there, leaving the line feed; a text handle's line feeds are its text.
TEST_F(OmitTest, OpenQuotedLiteralEndsAtTheSourceLineEnd)
{
    {
        // An apostrophe in prose, as in "don't stop", looks like this once the quote has been
        // read. The result is still 0 with a warning, and the quote on the next line must not be
        // taken as the closing one.
        LexicalInput input(InputKind::FILE, "t stop\nnext ' line\n");
        std::string plain;
        EXPECT_EQ(Omit::OmitCharLiteral(input.Handle(), plain), 0);
        EXPECT_EQ(plain, "t stop");
        EXPECT_EQ(input.Rest(), "\nnext ' line\n");
        EXPECT_EQ(LogCapture::Texts("WARNING"),
                  std::vector<std::string>{"missing terminating ' character. In file(lexical.c), line(1)."});
        EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
    }
    {
        // The escaping overload follows the same rule and adds no closing quote of its own.
        LexicalInput input(InputKind::FILE, "abc\nx\"\n");
        std::string text;
        MacroScanner::TransformStr out(text);
        EXPECT_EQ(Omit::OmitStrLiteral(input.Handle(), out), 0);
        EXPECT_EQ(text, "abc");
        EXPECT_EQ(input.Rest(), "\nx\"\n");
        EXPECT_TRUE(LogCapture::Has("WARNING", "missing terminating \" character. In file(lexical.c), line(1)."));
    }
    {
        // On a text handle the same input runs over the line feed up to the next quote.
        LexicalInput input(InputKind::TEXT, "t stop\nnext ' line\n");
        std::string plain;
        EXPECT_EQ(Omit::OmitCharLiteral(input.Handle(), plain), 0);
        EXPECT_EQ(plain, "t stop\nnext '");
        EXPECT_EQ(input.Rest(), " line\n");
    }
}

// A byte 0 of a file inside a literal is one more character of it, with
// gcc's warning (once for the literal); the literal goes on to its quote.
TEST_F(OmitTest, NulByteOfAFileStaysInTheLiteral)
{
    // The length keeps both 0 bytes and what follows them: eight bytes in all, of which the first
    // five belong to the literal.
    LexicalInput input(InputKind::FILE, std::string("a\0b\0\" x\n", 8));
    std::string plain;
    EXPECT_EQ(Omit::OmitStrLiteral(input.Handle(), plain), 0);
    EXPECT_EQ(plain, std::string("a\0b\0\"", 5));
    EXPECT_EQ(input.Rest(), " x\n");
    // Comparing the whole list shows that two 0 bytes give one warning.
    EXPECT_EQ(LogCapture::Texts("WARNING"),
              std::vector<std::string>{"null character(s) preserved in literal. In file(lexical.c), line(1)."});
}

TEST_F(OmitTest, RawStringStepsNeverLeaveTheDelimiterStore)
{
    // Every delimiter length up to the limit, closed after a near miss.
    for (std::size_t length = 0; length <= Omit::RAW_DELIMITER_MAX; ++length) {
        std::string d(length, 'd');
        for (InputKind kind : kKinds) {
            SCOPED_TRACE(std::to_string(length) + " on " + InputKindName(kind));
            // With length 2 this reads dd()ddd)dddd)dd and a quote. The first two closes match the
            // delimiter but then meet one more d in place of the quote, so they are content, and
            // the third one closes. With length 0 the middle ")" is followed by another ")", which
            // has to start the match again.
            LexicalInput input(kind, d + "()" + d + "d)" + d + d + ")" + d + "\"end\n");
            std::string plain;
            EXPECT_EQ(Omit::OmitRawStrLiteral(input.Handle(), plain), 0);
            EXPECT_EQ(input.Rest(), "end\n");
        }
    }
    // The store keeps the longest delimiter and its end mark.
    Omit::RawStrState state;
    for (std::size_t i = 0; i < Omit::RAW_DELIMITER_MAX; ++i) {
        ASSERT_EQ(Omit::OmitDealRawStrRawStartStatus(state, 'q'), Omit::RAW_CONTINUE);
    }
    EXPECT_EQ(Omit::OmitDealRawStrRawStartStatus(state, '('), Omit::RAW_CONTINUE);
    EXPECT_EQ(state.status, Omit::Raw::STRING);
    // The end mark sits at index RAW_DELIMITER_MAX, so the store needs one element more than the
    // longest delimiter.
    EXPECT_EQ(state.delimiter[Omit::RAW_DELIMITER_MAX], 0);
    EXPECT_EQ(Omit::OmitDealRawStrRawStringStatus(state, ')'), Omit::RAW_CONTINUE);
    // After these characters the whole delimiter has matched and a closing quote is what would end
    // the literal.
    for (std::size_t i = 0; i < Omit::RAW_DELIMITER_MAX; ++i) {
        ASSERT_EQ(Omit::OmitDealRawStrRawEndStatus(state, 'q'), Omit::RAW_CONTINUE);
    }
    // A byte 0 after the whole delimiter is content, not a further match.
    EXPECT_EQ(Omit::OmitDealRawStrRawEndStatus(state, 0), Omit::RAW_CONTINUE);
    EXPECT_EQ(state.status, Omit::Raw::STRING);
    EXPECT_LE(state.index, Omit::RAW_DELIMITER_MAX);
}

}  // namespace

namespace {

// Small deterministic generator for the input sweeps below.
class Sweep {
public:
    // The same seed gives the same sequence, so an input that fails comes up again on the next
    // run.
    explicit Sweep(unsigned seed) : state(seed) {}
    // Returns a value from 0 to bound - 1; bound must not be 0. Unsigned arithmetic wraps without
    // undefined behaviour, and the upper bits are used because the low bits of such a generator
    // repeat after short cycles.
    unsigned Next(unsigned bound)
    {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    }
    // Joins between 0 and maxPieces pieces, drawn with repeats; pieces must not be empty. The
    // count is drawn first and then one number for each piece, so adding or moving a draw changes
    // all the inputs that follow.
    std::string Text(const std::vector<std::string>& pieces, unsigned maxPieces)
    {
        std::string text;
        for (unsigned n = Next(maxPieces + 1); n > 0; --n) {
            text += pieces[Next(static_cast<unsigned>(pieces.size()))];
        }
        return text;
    }

private:
    unsigned state;
};

struct Outcome {
    int result;
    std::string copied;
    std::string rest;
    std::vector<std::string> errors;
    // Compares all the members, so a field added here takes part in the agreement check without
    // further code.
    bool operator==(const Outcome&) const = default;
};

// Both ways of reading agree, and no input makes the raw-string reader leave
// its delimiter store (the sanitizers watch the store).
TEST_F(OmitTest, BothWaysOfReadingAgreeOverManyInputs)
{
    Sweep sweep(2024);
    const std::vector<std::string> rawPieces = {"d", "dd", "(", ")", "\"", "x", " ", "ddddddddd", ")d"};
    const std::vector<std::string> spacePieces = {" ", "\t", "\r", "/", "*", "/*", "*/", "//", "a", "\n"};
    for (int i = 0; i < 3000; ++i) {
        // Four kinds of turn alternate: i % 4 of 0 reads random raw pieces, 1 white space, 2 a
        // built raw literal and 3 the body of a block comment.
        bool raw = i % 2 == 0;
        // The final line feed is there for both kinds, as a source file would end in one anyway
        // and the rests could not be equal without it.
        std::string text = sweep.Text(raw ? rawPieces : spacePieces, 24) + "\n";
        if (i % 4 == 2) {
            // A whole literal whose content is full of near misses.
            std::string d = sweep.Text({"d", "x", "\"", "dd"}, 10);
            text = d + "(" + sweep.Text(rawPieces, 16) + d + ")" + d + "\"\n";
        }
        Outcome outcomes[2];
        for (InputKind kind : kKinds) {
            LogCapture::Clear();
            LexicalInput input(kind, text);
            // The slot depends on the kind itself and not on the order of kKinds.
            Outcome& o = outcomes[kind == InputKind::TEXT ? 0 : 1];
            if (raw) {
                o.result = Omit::OmitRawStrLiteral(input.Handle(), o.copied);
            } else if (i % 4 == 1) {
                o.result = Omit::OmitWhiteSpace(input.Handle());
            } else {
                o.result = Omit::OmitCComment(input.Handle());
            }
            o.rest = input.Rest();
            o.errors = LogCapture::Texts("ERROR");
        }
        // Once the two outcomes are equal, the checks below need to look at just one of them.
        ASSERT_EQ(outcomes[0], outcomes[1]) << "input: " << text;
        if (raw && outcomes[0].result == 0) {
            const std::string& copied = outcomes[0].copied;
            // The first "(" ends the delimiter, as the reader does not take that character into
            // one.
            std::string delimiter = copied.substr(0, copied.find('('));
            std::string close = ")" + delimiter + "\"";
            // Asserted before the substr below, since a copy shorter than the close would make the
            // subtraction wrap and substr throw. It also shows that opening and close do not
            // overlap: with an empty delimiter the shortest copy is 0 + 1 + 2 = 3 characters.
            ASSERT_GE(copied.size(), delimiter.size() + 1 + close.size()) << text;
            // Random content may hold an earlier close, so the exact end is not known beforehand;
            // what must hold is that the copy stops right after a full close.
            EXPECT_EQ(copied.substr(copied.size() - close.size()), close) << text;
        }
    }
}

}  // namespace

// Replacement-list encoding: exact encoded bytes and the errors, read from a
// text handle (definition texts) and from a source-file handle ("#define").
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/ChTypeLogger.h"
#include "LogCapture.h"
#include "macro/MacroScanner.h"
#include "lexical_input.h"

namespace {

// Feeds replacement lists to MacroScanner::TransformMacro2ReplaceLists and compares the bytes it
// returns, the messages it logs and the input it leaves unread. In the encoding a byte 0 opens an
// escape: 00 n is parameter n counted from 1, 00 FE n is that parameter stringized, and 00 FF is a
// paste; the other bytes are text. Tables of cases pass through ReplaceListTest::Encode, which
// puts a second line after the list to show how far the scan went. Captured log messages are
// shared state, so they are cleared before the cases that check them.
const InputKind kKinds[] = {InputKind::TEXT, InputKind::FILE};

// Escape sequences.
std::string E(int n)
{
    // The zero byte is built by count because a "\0" literal would convert to an empty string. The
    // cast keeps the low byte, so E(253) is 00 FD.
    return std::string(1, '\0') + static_cast<char>(n);
}
std::string S(int n)
{
    // FE stands where a plain parameter has its index, so S(1) is 00 FE 01 and cannot be confused
    // with a parameter as long as indices stay below 254.
    return std::string(1, '\0') + '\xFE' + static_cast<char>(n);
}
const std::string P = std::string(1, '\0') + '\xFF';

std::vector<std::string> Params(int count, const char* prefix = "p")
{
    // Position and name agree: Params(50)[31] is "p32", which encodes as E(32). The tests for
    // particular index bytes rely on this.
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        names.push_back(prefix + std::to_string(i));
    }
    return names;
}

// Comparing hex text is as strict as comparing the bytes, and a failure prints control bytes
// readably: E(1) + P becomes "00 01 00 FF ".
std::string Hex(const std::string& bytes)
{
    std::string out;
    // Two digits, a blank and the terminator fill the four bytes exactly.
    char b[4];
    // The loop variable must be unsigned: where char is signed, byte FF would be widened to a
    // negative int and print as FFFFFFFF, cut off by the buffer.
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

// The order of params matters, since a name's position plus one is the index expected in encoded.
struct EncodeCase {
    const char* name;
    bool objectLike;
    std::vector<std::string> params;
    std::string list;  // the text after the name or ")", without its line feed
    std::string encoded;
};

class ReplaceListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ChTypeLogger::Init();
        // Messages left by an earlier test would otherwise satisfy or spoil the log checks of this
        // one.
        LogCapture::Clear();
    }

    // Encodes list + line feed + a following line; checks that exactly the
    // list's line was consumed.
    static int Encode(InputKind kind, bool objectLike, const std::vector<std::string>& params,
                      const std::string& list, std::string& result, std::string* rest = nullptr)
    {
        // The added line makes both kinds of mistake visible: stopping short leaves part of the
        // list unread, reading too far eats into "next".
        LexicalInput input(kind, list + "\nnext\n");
        int rc = MacroScanner::TransformMacro2ReplaceLists(input.Handle(), objectLike, params, result);
        std::string left = input.Rest();
        // A caller that passes rest takes over the check of the unread input. Without it, the
        // position is checked after a success but not after a failure.
        if (rest != nullptr) {
            *rest = left;
        } else if (rc == 0) {
            // This expectation is not fatal, so the return code still reaches the caller.
            EXPECT_EQ(left, "next\n");
        }
        return rc;
    }
};

TEST_F(ReplaceListTest, EncodedBytes)
{
    const std::vector<std::string> none;
    const std::vector<std::string> x = {"x"};
    const std::vector<std::string> ab = {"a", "b"};
    // The variadic parameter is passed under the name __VA_ARGS__ and takes an ordinary index,
    // here 2.
    const std::vector<std::string> va = {"x", "__VA_ARGS__"};
    // A single # is plain text in an object-like list, while ## becomes a paste in both kinds.
    // Blanks and comments beside a paste vanish: "a  ##  b" gives 00 01 00 FF 00 02. Names inside
    // numbers and literals are not parameters: in "1'a a '1'" just the middle a becomes E(1).
    const EncodeCase cases[] = {
        {"blanks collapse", true, none, "   a \t  b  ", "a b"},
        {"only blanks", true, none, " \t ", ""},
        {"only a comment", true, none, " /* c */ ", ""},
        {"comment between identifiers", true, none, "a/* c */b", "a b"},
        {"comment and blanks", true, none, "a /* c */ b", "a b"},
        {"comment over two lines", true, none, "a /* c\n d */ b", "a b"},
        {"line comment ends the list", true, none, "a b // c d", "a b"},
        {"line comment right after text", true, none, "a//c", "a"},
        {"carriage return", true, none, " a b\r", "a b"},
        {"slash and star apart", true, none, "a/ *b / /c", "a/ *b / /c"},
        {"division", true, none, "a/b*c", "a/b*c"},
        {"literals keep comments", true, none, "\"a//b /*\" /* \"*/ '/' c", "\"a//b /*\" '/' c"},
        {"escaped quote in character", true, none, "'\\'' x", "'\\'' x"},
        {"raw string", true, none, "R\"d( a  /* */ )\" )d\" z", "R\"d( a  /* */ )\" )d\" z"},
        {"identifiers with R", true, none, "RX R1 FOOR", "RX R1 FOOR"},
        {"dollar continues a name", true, none, "a$b c", "a$b c"},
        {"# in object-like", true, none, "# x #y", "# x #y"},
        {"## in object-like", true, none, "a ## b", "a" + P + "b"},
        {"## around comments", true, none, "a /**/ ## /* c */ b", "a" + P + "b"},
        {"stringize", false, x, "#x", S(1)},
        {"stringize after blanks", false, x, "#  x", S(1)},
        {"stringize after a comment", false, x, "# /* c */ x", S(1)},
        {"stringize twice", false, x, "#x#x", S(1) + S(1)},
        {"paste two parameters", false, ab, "a##b", E(1) + P + E(2)},
        {"paste with blanks", false, ab, "a  ##  b", E(1) + P + E(2)},
        {"paste with tabs and comments", false, ab, "a\t##/**/\tb", E(1) + P + E(2)},
        {"parameters in literals", false, ab, "\"a\" 'b' a", "\"a\" 'b' " + E(1)},
        {"parameter in a raw string", false, ab, "R\"x(a)x\" a", "R\"x(a)x\" " + E(1)},
        {"prefixed raw string is a name and a string", false, ab, "LR\"(a)\" b", "LR\"(a)\" " + E(2)},
        {"parameters among operators", false, ab, "a+b*a/b", E(1) + "+" + E(2) + "*" + E(1) + "/" + E(2)},
        {"whole names only", false, {"abc"}, "abcd abc ab _abc", "abcd " + E(1) + " ab _abc"},
        {"first match", false, {"a", "a"}, "a", E(1)},
        {"numbers are not names", false, {"e", "u", "p"}, "1e+5 10u e u 0x1p-3 .5e p",
         "1e+5 10u " + E(1) + " " + E(2) + " 0x1p-3 .5e " + E(3)},
        {"digit separators", false, {"a"}, "1'000 0x7F'FFu 1'a a '1'", "1'000 0x7F'FFu 1'a " + E(1) + " '1'"},
        {"blank after a parameter", false, x, "x  y", E(1) + " y"},
        {"variadic", false, va, "x, __VA_ARGS__", E(1) + ", " + E(2)},
        {"comma pasted to variadic", false, va, "x,##__VA_ARGS__", E(1) + "," + P + E(2)},
        {"# ## in a list without parameters", false, none, "a ## b", "a" + P + "b"},
    };
    for (InputKind kind : kKinds) {
        for (const EncodeCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on a " + InputKindName(kind) + " handle");
            LogCapture::Clear();
            // The old content must be replaced, not appended to; the cases that expect an empty
            // result would show a leftover at once.
            std::string result = "stale";
            ASSERT_EQ(Encode(kind, c.objectLike, c.params, c.list, result), 0);
            EXPECT_EQ(Hex(result), Hex(c.encoded));
            EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
            EXPECT_TRUE(LogCapture::Texts("WARNING").empty());
        }
    }
}

struct ErrorCase {
    const char* name;
    bool objectLike;
    std::vector<std::string> params;
    std::string list;
    std::string error;
};

// Each failing list must return -1, log its message and leave the caller's result as it was. The
// limit of 253 parameters follows from the encoding: index 254 would be byte FE, which already
// marks stringizing.
TEST_F(ReplaceListTest, ErrorsWithTheirMessages)
{
    const std::vector<std::string> x = {"x"};
    const std::string begin = "## cannot appear at beginning of macro text";
    const std::string end = "## cannot appear at end of macro text";
    const std::string sharp = "# must be followed by parameter";
    const ErrorCase cases[] = {
        {"## first", true, {}, "## a", begin},
        {"## after blanks and a comment", false, x, "  /* c */ ## x", begin},
        {"## last", true, {}, "a ##", end},
        {"## before blanks and a comment", false, x, "x ## /* c */ ", end},
        {"## before a line comment", true, {}, "a ## // c", end},
        {"# and no name", false, x, "#", sharp},
        {"# and another name", false, x, "#y", sharp},
        {"# and a number", false, x, "# 1", sharp},
        {"# and a longer name", false, x, "#xx", sharp},
        {"# without parameters", false, {}, "#x", sharp},
        {"# #", false, x, "# #x", sharp},
        {"open block comment", true, {}, "a /* c", "/* comment is not closed with */"},
        {"raw string delimiter", true, {}, "R\"a b(x)a b\"", "invalid dchar ' ' maximum of 17 is exceeded"},
        {"too many parameters", false, Params(254), "p1", "macro has 254 parameters, at most 253 are supported"},
    };
    for (InputKind kind : kKinds) {
        for (const ErrorCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on a " + InputKindName(kind) + " handle");
            LogCapture::Clear();
            std::string result = "kept";
            // A plain expectation lets the remaining cases run after one fails. Encode does not
            // check the unread input here because the return code is not 0.
            EXPECT_EQ(Encode(kind, c.objectLike, c.params, c.list, result), -1);
            EXPECT_TRUE(LogCapture::Has("ERROR", c.error)) << c.error;
            EXPECT_EQ(result, "kept");
        }
    }
}

// A definition text's literal runs to the end of the text, line feeds and
// all: a quoted one left open there is kept as it stands (gcc's lone quote,
// warned of where the text came from), an open raw string fails.
TEST_F(ReplaceListTest, OpenLiteralsOnText)
{
    for (const std::string list : {"\"abc", "'a", "x 'a b"}) {
        SCOPED_TRACE(list);
        LogCapture::Clear();
        std::string result;
        std::string rest;
        // Passing rest switches off Encode's check for "next", as the open literal swallows that
        // line too and it ends up in the result.
        EXPECT_EQ(Encode(InputKind::TEXT, true, {}, list, result, &rest), 0);
        EXPECT_EQ(result, list + "\nnext\n");
        // No message of any level is accepted here, not just no error.
        EXPECT_TRUE(LogCapture::Lines().empty());
    }
    LogCapture::Clear();
    std::string result;
    std::string rest;
    // The raw string differs from the quoted ones: without its closing )x" the whole list is
    // refused.
    EXPECT_EQ(Encode(InputKind::TEXT, true, {}, "R\"x(abc", result, &rest), -1);
    EXPECT_TRUE(LogCapture::Has("ERROR", "raw string literal is not closed"));
}

// "#define MSG don't": on a source file the open literal ends with its line,
// as a compiler's preprocessor takes it, and the next line is left alone.
TEST_F(ReplaceListTest, OpenLiteralEndsWithTheDirectiveLine)
{
    std::string result;
    std::string rest;
    // The input is built directly because the second line must hold quotes of its own; if the
    // literal ran on, the ' before a would close it.
    LexicalInput input(InputKind::FILE, " don't\nint x = 'a';\n");
    ASSERT_EQ(MacroScanner::TransformMacro2ReplaceLists(input.Handle(), true, {}, result), 0);
    EXPECT_EQ(result, "don't");
    EXPECT_EQ(input.Rest(), "int x = 'a';\n");
    EXPECT_TRUE(LogCapture::Has("WARNING", "missing terminating ' character. In file(lexical.c), line(1)."));

    // The quote on the second line would close the literal if the scan crossed the line feed. It
    // has to stay in the unread input instead.
    LexicalInput str(InputKind::FILE, " \"a b\nnext\"\n");
    ASSERT_EQ(MacroScanner::TransformMacro2ReplaceLists(str.Handle(), true, {}, result), 0);
    EXPECT_EQ(result, "\"a b");
    EXPECT_EQ(str.Rest(), "next\"\n");
}

// "#define X a ## // c": the paste stands at the end of the list; the line
// after the directive is not read.
TEST_F(ReplaceListTest, PasteBeforeALineCommentEndsTheList)
{
    for (InputKind kind : kKinds) {
        SCOPED_TRACE(InputKindName(kind));
        LogCapture::Clear();
        std::string result;
        std::string rest;
        // The call fails, so Encode would skip the check of the unread input; rest is taken to
        // make it here.
        EXPECT_EQ(Encode(kind, true, {}, " a ## // c", result, &rest), -1);
        EXPECT_TRUE(LogCapture::Has("ERROR", "## cannot appear at end of macro text"));
        EXPECT_EQ(rest, "next\n");
    }
}

// The index bytes of parameters 31, 32, 44, 46 and 47 equal 0x1F, blank,
// comma, full stop and slash; none of them acts as that character.
TEST_F(ReplaceListTest, ParameterIndicesAreNeverText)
{
    const std::vector<std::string> p = Params(50);
    // Each list puts such an index where a scan of raw bytes would go wrong. "p47*p1" encodes as
    // 00 2F 2A 00 01, whose middle bytes look like the start of a block comment. "a p32 " ends in
    // 00 20, and trimming the final blank must not take the index too. In "p47//p2" the slashes
    // are real text, so p2 is lost to the comment.
    const struct {
        std::string list;
        std::string encoded;
    } cases[] = {
        {"p32 p32  p32", E(32) + " " + E(32) + " " + E(32)},
        {"p32 ## p31", E(32) + P + E(31)},
        {"p1 p32 ## p44 p32", E(1) + " " + E(32) + P + E(44) + " " + E(32)},
        {"p47*p1*/p2", E(47) + "*" + E(1) + "*/" + E(2)},
        {"p47/p1 p47//p2", E(47) + "/" + E(1) + " " + E(47)},
        {"#p32 #p47*p1", S(32) + " " + S(47) + "*" + E(1)},
        {"p46##p44 p32", E(46) + P + E(44) + " " + E(32)},
        {"a p32 ", "a " + E(32)},
        {"p32 /* c */", E(32)},
    };
    for (InputKind kind : kKinds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.list + " on a " + InputKindName(kind) + " handle");
            std::string result;
            ASSERT_EQ(Encode(kind, false, p, c.list, result), 0);
            EXPECT_EQ(Hex(result), Hex(c.encoded));
        }
    }
    // A list ending in a paste after parameter 32 is still a list ending in "##".
    std::string result;
    EXPECT_EQ(Encode(InputKind::TEXT, false, p, "p32 ##", result), -1);
    EXPECT_TRUE(LogCapture::Has("ERROR", "## cannot appear at end of macro text"));
}

TEST_F(ReplaceListTest, UpTo253Parameters)
{
    // 253 is the highest index that fits, byte FD, directly below the FE and FF markers. It is
    // tried plain, next to a paste, and with 252 stringized.
    const std::vector<std::string> p = Params(253);
    std::string result;
    ASSERT_EQ(Encode(InputKind::TEXT, false, p, "p253 #p252 p1##p253", result), 0);
    EXPECT_EQ(Hex(result), Hex(E(253) + " " + S(252) + " " + E(1) + P + E(253)));
}

TEST_F(ReplaceListTest, TextBytesOfAnEncodedList)
{
    // x , ## y with x = parameter 44, y = parameter 46, then #p44 and "a".
    const std::string list = E(44) + " ," + P + E(46) + S(44) + "a";
    // The bytes are 00 2C 20 2C 00 FF 00 2E 00 FE 2C 61. The value 2C occurs three times, at
    // positions 1, 3 and 10, and is text only at 3, so the answer must come from position, not
    // value.
    const bool text[] = {false, false, true, true, false, false, false, false, false, false, false, true};
    // The size in bytes equals the number of entries as long as a bool takes one byte. A mismatch
    // would make the loop below read past the table.
    ASSERT_EQ(list.size(), sizeof text);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(MacroScanner::IsReplaceListTextByte(list, i), text[i]) << "position " << i;
    }
    // One past the end is a permitted question, answered with false.
    EXPECT_FALSE(MacroScanner::IsReplaceListTextByte(list, list.size()));
}

// The 50-parameter fixture: its definitions encode as expected here; the
// expansion of its uses is compared with gcc -E -P (params50.expected).
std::string ReadFile(const std::string& path)
{
    // Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an
    // empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Definition {
    std::vector<std::string> params;
    std::string list;
};

Definition FindDefinition(const std::string& source, const std::string& name)
{
    Definition d;
    // The "(" in the search text keeps a name from matching a longer one: "M5(" is not found in
    // "M50(". It also limits the search to function-like macros.
    std::size_t at = source.find("#define " + name + "(");
    if (at == std::string::npos) {
        // An unknown name gives an empty definition, which the callers notice by the parameter
        // count.
        return d;
    }
    std::size_t open = source.find('(', at);
    std::size_t close = source.find(')', open);
    std::string names = source.substr(open + 1, close - open - 1);
    std::stringstream list(names);
    // Items are split at commas and not trimmed, so a blank after a comma would become part of the
    // name and no longer match its uses.
    for (std::string item; std::getline(list, item, ',');) {
        // The encoder knows the variadic parameter by the name that the replacement list uses for
        // it.
        d.params.push_back(item == "..." ? "__VA_ARGS__" : item);
    }
    // The list ends at the first line feed, so a definition continued with a backslash would be
    // cut there. The blank after ")" stays in the list, and the encoder drops it.
    std::size_t eol = source.find('\n', close);
    d.list = source.substr(close + 1, eol - close - 1);
    return d;
}

TEST_F(ReplaceListTest, FiftyParameterFixture)
{
    const std::string source = ReadFile(std::string(DIVUVAZOV_FIXTURES) + "/lexical/params50.c");
    ASSERT_FALSE(source.empty());
    const Definition m50 = FindDefinition(source, "M50");
    ASSERT_EQ(m50.params.size(), 50u);
    const Definition v45 = FindDefinition(source, "V45");
    ASSERT_EQ(v45.params.size(), 46u);
    // The indices 31, 32, 44, 46 and 47 return here in plain, stringized and pasted positions,
    // this time from a definition read out of a C file.
    const std::string m50Encoded = E(31) + " " + E(32) + " " + E(44) + " " + E(46) + " " + S(31) + " " + S(32) +
                                   " " + S(44) + " " + S(46) + " " + E(31) + P + E(32) + " " + E(44) + P + E(46) +
                                   " " + E(32) + P + E(31) + " " + E(46) + P + E(44) + " " + E(47) + "*" + E(1) +
                                   " " + E(47) + "/" + E(1) + " " + E(32);
    const std::string v45Encoded = E(44) + " ," + P + E(46) + " " + E(44) + P + E(46) + " " + S(46) + " " + E(44);
    for (InputKind kind : kKinds) {
        SCOPED_TRACE(InputKindName(kind));
        std::string result;
        ASSERT_EQ(Encode(kind, false, m50.params, m50.list, result), 0);
        EXPECT_EQ(Hex(result), Hex(m50Encoded));
        // The same string is reused, and the two position checks below depend on it holding V45,
        // which starts 00 2C 20 2C.
        ASSERT_EQ(Encode(kind, false, v45.params, v45.list, result), 0);
        EXPECT_EQ(Hex(result), Hex(v45Encoded));
        // The comma before the paste is text; the index 44 before it is not.
        EXPECT_TRUE(MacroScanner::IsReplaceListTextByte(result, 3));
        EXPECT_FALSE(MacroScanner::IsReplaceListTextByte(result, 1));
    }
}

TEST_F(ReplaceListTest, FiftyParameterFixtureExpectationIsGccs)
{
    const std::string fixtures = std::string(DIVUVAZOV_FIXTURES) + "/lexical/";
    FILE* gcc = popen(("gcc -E -P " + fixtures + "params50.c 2>/dev/null").c_str(), "r");
    ASSERT_NE(gcc, nullptr);
    std::string output;
    char chunk[4096];
    // The output is read until the pipe is empty, before pclose waits for the command. The length
    // is passed along because the chunk has no terminator.
    for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, gcc)) > 0;) {
        output.append(chunk, n);
    }
    int status = pclose(gcc);
    // A shell that cannot find gcc prints nothing to the pipe and returns a nonzero status, which
    // skips the test. A nonzero status with some output still goes to the comparison.
    if (status != 0 && output.empty()) {
        GTEST_SKIP() << "gcc is not available";
    }
    EXPECT_EQ(output, ReadFile(fixtures + "params50.expected"));
}

}  // namespace

namespace {

// Both handle kinds encode every list alike, and every encoded list keeps
// the invariants: its text never starts or ends with a blank, never holds two
// blanks in a row, a tab, a carriage return or a byte 0.
TEST_F(ReplaceListTest, InvariantsOverManyLists)
{
    // The fixed start value makes every run build the same lists, so a failure can be repeated.
    unsigned state = 7;
    auto next = [&state](unsigned bound) {
        // Unsigned arithmetic wraps, which the generator needs. The low bits of such a generator
        // repeat quickly, so the result is taken from the upper half: from state 7 the first call
        // yields 52332, and next(16) returns 12.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    // Pieces are joined without separators, so new tokens arise by chance: two "/" start a line
    // comment, "/" and "*" open a block comment, two "#" make a paste, and "p32" before "1" is a
    // different name.
    const std::vector<std::string> pieces = {"a",  "x", "e", " ", "\t", "/",     "*",  "#", "##", "R",
                                             "(",  ")", "1", "+", ",",  "/*c*/", "$",  "\r", "p32", "p44"};
    std::vector<std::string> params = Params(50);
    // The first two parameters are renamed to match the pieces "x" and "e". "p32" and "p44" keep
    // their positions, and "a" stays an ordinary name.
    params[0] = "x";
    params[1] = "e";
    for (int i = 0; i < 4000; ++i) {
        std::string list;
        // The count runs from 0 to 15, so empty lists occur too.
        for (unsigned n = next(16); n > 0; --n) {
            list += pieces[next(static_cast<unsigned>(pieces.size()))];
        }
        bool objectLike = i % 3 == 0;
        const std::vector<std::string> use = objectLike ? std::vector<std::string>{} : params;
        std::string encoded[2];
        std::string rest[2];
        std::vector<std::string> errors[2];
        int rc[2];
        for (int k = 0; k < 2; ++k) {
            LogCapture::Clear();
            // Random lists may fail at different places, so the unread input is collected and
            // compared between the two handles instead of with a fixed text.
            rc[k] = Encode(kKinds[k], objectLike, use, list, encoded[k], &rest[k]);
            errors[k] = LogCapture::Texts("ERROR");
        }
        ASSERT_EQ(rc[0], rc[1]) << list;
        ASSERT_EQ(Hex(encoded[0]), Hex(encoded[1])) << list;
        ASSERT_EQ(rest[0], rest[1]) << list;
        ASSERT_EQ(errors[0], errors[1]) << list;
        // A refused list has no encoding to inspect; that both handles refused it alike is already
        // checked.
        if (rc[0] != 0) {
            continue;
        }
        const std::string& e = encoded[0];
        bool previousBlank = false;
        // The bounds test comes first because the caller may ask for a position beyond the end, as
        // after a paste that closes the list.
        auto textBlank = [&e](std::size_t pos) {
            return pos < e.size() && MacroScanner::IsReplaceListTextByte(e, pos) && e[pos] == ' ';
        };
        for (std::size_t pos = 0; pos < e.size(); ++pos) {
            if (!MacroScanner::IsReplaceListTextByte(e, pos)) {
                // No blank on either side of a paste.
                if (e[pos] == '\0' && pos + 1 < e.size() && e[pos + 1] == '\xFF') {
                    // Here pos is the 00 of the paste and pos + 1 its FF, so the next byte is pos
                    // + 2. The test for pos > 0 keeps pos - 1 from wrapping round.
                    ASSERT_FALSE((pos > 0 && textBlank(pos - 1)) || textBlank(pos + 2)) << list;
                }
                // A parameter between two blanks separates them. Its index byte may itself be 20,
                // as for parameter 32, and must not count as a blank.
                previousBlank = false;
                continue;
            }
            unsigned char c = static_cast<unsigned char>(e[pos]);
            ASSERT_TRUE(c != '\t' && c != '\r' && c != 0) << list;
            bool blank = c == ' ';
            // A text blank fails at the first position, at the last, or directly after another
            // text blank.
            ASSERT_FALSE(blank && (pos == 0 || pos + 1 == e.size() || previousBlank)) << list << " -> " << Hex(e);
            previousBlank = blank;
        }
    }
}

}  // namespace

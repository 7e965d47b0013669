// Macros met by the tokenizer: which names expand, the tokens callers see
// around an expansion, the search for the "(" of a call (also on a directive
// line), the macro-use records of architecture macros, and the state left
// behind when an expansion fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempTree.h"
#include "TokenDriver.h"
#include "lex/TokenScanner.h"

namespace {

std::string Show(const std::vector<DrivenToken>& tokens)
{
    std::string s;
    for (const DrivenToken& t : tokens) {
        s += (s.empty() ? "" : " ") + std::to_string(t.type);
        if (!t.text.empty()) {
            s += "(" + t.text + ")";
        }
    }
    return s;
}

class TokenExpand : public ::testing::Test {
protected:
    void SetUp() override { LogCapture::Clear(); }

    // Opens source (the text of a file) with the definitions entered first.
    void Open(const std::vector<std::string>& definitions, const std::string& source)
    {
        for (const std::string& d : definitions) {
            ASSERT_EQ(driver.Define(d), 0) << d;
        }
        ASSERT_EQ(driver.Open(tree.Write("main.c", source), tree.Path("out.i")), 0);
    }

    // Reads tokens as the scheduler's loop does, to the end; the last result.
    int RunAll() { return driver.Process(); }

    // The output of the run, without its line markers.
    std::string Output()
    {
        driver.Finish();
        // Opening another file closes, and so flushes, the output.
        driver.out.Start(tree.Path("after.i"));
        std::string text = ReadWholeFile(tree.Path("out.i"));
        std::string body;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            std::string line = text.substr(at, end - at);
            if (line.rfind("# ", 0) != 0) {
                body += line;
            }
            at = end;
        }
        return body;
    }

    std::uint32_t Mask(const std::string& name)
    {
        std::uint32_t mask = 0;
        driver.table.GetIdentifyTypeMask(name, mask);
        return mask;
    }

    TempTree tree;
    TokenDriver driver;
};

struct StreamCase {
    const char* source;
    const char* tokens;  // what the callers see
};

TEST_F(TokenExpand, TokensAroundExpansions)
{
    const std::vector<std::string> defs = {"E", "O one", "F(x) [x]", "G F", "P +", "SELF SELF + 1", "PAIR(a, b) a b"};
    const StreamCase cases[] = {
        // An empty macro produces no token.
        {"x E y\n", "31(x) 31(y) 34 35"},
        {"O+O\n", "31(one) 1 31(one) 34 35"},
        // A call may take its "(" from the next line.
        {"F\n(1) z\n", "36 30 36 31(z) 34 35"},
        // Not a call: the name stays, followed by the token after it.
        {"F\t+ 2\n", "31(F) 1 30 34 35"},
        {"F /2\n", "31(F) 4 30 34 35"},
        {"F /* c */ /x\n", "31(F) 4 31(x) 34 35"},
        // A name followed by a line end and no "(" ends its line there.
        {"F\n+\n", "34 1 34 35"},
        {"F // c\n+\n", "34 1 34 35"},
        // The name at the end of an expansion looks for "(" after it; at the
        // end of the input it is the last token.
        {"G(3) G\n", "36 30 36 31(F) 35"},
        {"SELF\n", "31(SELF) 1 30 34 35"},
        {"PAIR(O, P)\n", "31(one) 1 34 35"},
        // A source file's own byte 0xFB is a character of its own, as gcc
        // reads it, not the no-expand marker that expansions leave.
        {"\xFB" "O O\n", "36 31(one) 31(one) 34 35"},
        {"__LINE__ __COUNTER__\n", "30 30 34 35"},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.source);
        TokenDriver fresh;
        for (const std::string& d : defs) {
            ASSERT_EQ(fresh.Define(d), 0);
        }
        TempTree t;
        ASSERT_EQ(fresh.Open(t.Write("main.c", c.source), t.Path("out.i")), 0);
        EXPECT_EQ(fresh.Process(), 0);
        EXPECT_EQ(Show(fresh.tokens), c.tokens);
        EXPECT_TRUE(fresh.out.IsOutput());
        EXPECT_EQ(fresh.table.GetIdentifies().at("F").typeMask & Divuvazov::IDENTIFY_EXPANDING, 0u);
    }
    EXPECT_TRUE(LogCapture::Texts("ERROR").empty()) << testing::PrintToString(LogCapture::Texts("ERROR"));
}

TEST_F(TokenExpand, WithoutExpansionNamesComeBackAsRead)
{
    Open({"O one"}, "O O\n");
    TokenScanner& ts = *driver.scanner;
    ASSERT_EQ(ts.ParseNextTokenWithoutExpand(), 0);
    std::string name;
    ts.GetIdBuf(name);
    EXPECT_EQ(name, "O");
    ASSERT_EQ(ts.ParseNextToken(), 0);
    ts.GetIdBuf(name);
    EXPECT_EQ(name, "one");
    EXPECT_EQ(Output(), "O one\n");
}

TEST_F(TokenExpand, DefinitionTextsNeverExpand)
{
    ASSERT_EQ(driver.Define("O one"), 0);
    ScannerHandle text(Divuvazov::SCANNER_TEXT_HANDLE);
    const std::string body = "O __LINE__ // c\n";
    text.TextBufferPushBack(std::vector<unsigned char>(body.begin(), body.end()));
    Divuvazov::ScannerIO io = driver.io;
    io.scannerHandle = &text;
    TokenScanner ts(&io);
    std::string seen;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(ts.ParseNextToken(), 0);
        std::string name;
        ts.GetIdBuf(name);
        seen += std::to_string(ts.GetCurToken()) + (ts.GetCurToken() == 31 ? "(" + name + ")" : "") + " ";
        if (ts.GetCurToken() == Divuvazov::TOKEN_EOF) {
            break;
        }
    }
    EXPECT_EQ(seen, "31(O) 31(__LINE__) 35 ");
}

// On a directive line the search for "(" stops at the line end.
TEST_F(TokenExpand, DirectiveLineEndsTheSearchForTheCall)
{
    const StreamCase cases[] = {
        {"F\n(1)\n", "31(F) 34"},
        {"F // c\n(1)\n", "31(F) 34"},
        {"F /* c */\n(1)\n", "31(F) 34"},
        {"F (1)\nz\n", "36 30 36 34"},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.source);
        TokenDriver fresh;
        ASSERT_EQ(fresh.Define("F(x) [x]"), 0);
        TempTree t;
        ASSERT_EQ(fresh.Open(t.Write("main.c", c.source), t.Path("out.i")), 0);
        TokenScanner& ts = *fresh.scanner;
        ts.SetFlagDirectiveLine(true);
        std::string seen;
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(ts.ParseNextToken(), 0);
            std::string name;
            ts.GetIdBuf(name);
            seen += (seen.empty() ? "" : " ") + std::to_string(ts.GetCurToken()) +
                    (ts.GetCurToken() == 31 ? "(" + name + ")" : "");
            if (ts.GetCurToken() == Divuvazov::TOKEN_NEWLINE) {
                break;
            }
        }
        EXPECT_EQ(seen, c.tokens);
        EXPECT_TRUE(ts.IsDirectiveLine());
        ts.SetFlagDirectiveLine(false);
        EXPECT_FALSE(ts.IsDirectiveLine());
        // The line after it is read as usual.
        ASSERT_EQ(ts.ParseNextToken(), 0);
        EXPECT_NE(ts.GetCurToken(), Divuvazov::TOKEN_EOF);
    }
}

// A use is recorded where the macro is defined only on some platforms:
// __x86_64__, on x86. ARCH, BOTH and LATE are defined on every platform,
// whatever names their replacements hold, so their uses are not.
TEST_F(TokenExpand, UsesOfMacrosDefinedOnSomePlatformsAreRecorded)
{
    // White-list names are known with their platform bits before they are defined.
    Divuvazov::IdentifyInfo x86;
    x86.platformType = Divuvazov::PLATFORM_X86;
    ASSERT_TRUE(driver.table.AddIdentify("__x86_64__", x86));
    Divuvazov::IdentifyInfo arm;
    arm.platformType = Divuvazov::PLATFORM_ARM;
    ASSERT_TRUE(driver.table.AddIdentify("__aarch64__", arm));
    Open({"__x86_64__ 1", "ARCH __x86_64__", "BOTH __x86_64__ + __aarch64__", "PLAIN 0", "ID(x) x"},
         "int a = ARCH;\n"
         "int b = PLAIN + __aarch64__;\n"
         "int c = BOTH \\\n + ARCH;\n"
         "int d = ID(PLAIN);\n"
         "#define LATE __x86_64__\n"
         "LATE\n"
         "int e = (\\\n __x86_64__);\n");
    ASSERT_EQ(RunAll(), 0);
    const auto& uses = driver.recorder.GetMacroUses();
    // __aarch64__ is known but not defined: no expansion and no record. The
    // use on the continued line counts at the line where it starts.
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].macroName, "__x86_64__");
    EXPECT_EQ(uses[0].macroLine, 8u);
    EXPECT_EQ(uses[0].archType, Divuvazov::PLATFORM_X86);
    EXPECT_EQ(uses[0].fileName, driver.handle.GetLastFileBufferLoc().GetOriFileName());
    EXPECT_EQ(Output(),
              "int a = 1;\nint b = 0 + __aarch64__;\n\nint c = 1 + __aarch64__  + 1;\nint d = 0;\n\n1\nint e = ( 1);\n");
}

TEST_F(TokenExpand, UsesInSystemHeadersAreNotRecorded)
{
    Divuvazov::IdentifyInfo x86;
    x86.platformType = Divuvazov::PLATFORM_X86;
    ASSERT_TRUE(driver.table.AddIdentify("__x86_64__", x86));
    driver.sourceStatus = Divuvazov::FILE_BUFFER_SYSTEM;
    Open({"__x86_64__ 1"}, "__x86_64__\n");
    ASSERT_EQ(RunAll(), 0);
    EXPECT_TRUE(driver.recorder.GetMacroUses().empty());
}

struct FailureCase {
    const char* source;
    const char* message;
};

// A failed expansion leaves the output switched on and no macro marked as
// being expanded, and the run fails.
TEST_F(TokenExpand, FailedExpansionsRestoreTheState)
{
    std::string deep;
    for (int i = 0; i < 4200; ++i) {
        deep += "F(";
    }
    deep += "1";
    for (int i = 0; i < 4200; ++i) {
        deep += ")";
    }
    deep += "\n";
    const FailureCase cases[] = {
        {"TWO(1)\n", "expected 2 macro arguments for TWO, had 1"},
        {"BAD\n", "expected 2 macro arguments for TWO, had 1"},
        {"F(1\n", "premature end of macro argument"},
        {"_Pragma(1)\n", "argument to _Pragma must be a string literal."},
        // The depth bound or the stack guard of the engine, whichever comes first.
        {deep.c_str(), "macro expansion nested"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(std::string(c.source).substr(0, 20));
        LogCapture::Clear();
        TokenDriver fresh;
        for (const char* d : {"F(x) [x]", "TWO(a, b) a b", "BAD TWO(1)"}) {
            ASSERT_EQ(fresh.Define(d), 0);
        }
        TempTree t;
        ASSERT_EQ(fresh.Open(t.Write("main.c", c.source), t.Path("out.i")), 0);
        EXPECT_EQ(fresh.Process(), -1);
        bool logged = false;
        for (const std::string& line : LogCapture::Texts("ERROR")) {
            logged = logged || line.rfind(c.message, 0) == 0;
        }
        EXPECT_TRUE(logged) << testing::PrintToString(LogCapture::Texts("ERROR"));
        EXPECT_TRUE(fresh.out.IsOutput());
        for (const char* name : {"F", "TWO", "BAD", "_Pragma"}) {
            EXPECT_EQ(fresh.table.GetIdentifies().at(name).typeMask & Divuvazov::IDENTIFY_EXPANDING, 0u) << name;
        }
    }
}

TEST_F(TokenExpand, PragmaOperatorBecomesAPragmaLine)
{
    // The driver blanks the pragma line that the operator puts on a line of its own.
    Open({}, "a _Pragma(\"once\") b\n");
    ASSERT_EQ(RunAll(), 0);
    EXPECT_EQ(Show(driver.tokens), "31(a) 34 21 31(pragma) 31(b) 34 35");
}

}  // namespace

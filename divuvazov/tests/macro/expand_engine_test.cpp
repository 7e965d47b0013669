// The expansion engine on its own: the handle, the output switch and the
// macros' masks after every way out, the depth bound, the reading limits of
// an expansion, argument collection, trimming, stringizing, _Pragma texts,
// the related-macro set and the lookup tables.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/ChTypeLogger.h"
#include "base/DivuvazovMarkers.h"
#include "ExpandDriver.h"
#include "LogCapture.h"
#include "macro/MacroScanner.h"
#include "input/ScannerOutputBuffer.h"
#include "lexical_input.h"

namespace {

const std::string FB(1, '\xFB');
const std::string FC(1, '\xFC');
const std::string FD(1, '\xFD');

class ExpandEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogCapture::Clear();
        ChTypeLogger::Init();
        MacroScanner::InitexpMap();
        MacroScanner::InitScanArgFuncMap();
    }

    // Defines every line of defs ("NAME body" each).
    static void DefineAll(ExpandDriver& driver, const std::vector<std::string>& defs)
    {
        for (const std::string& d : defs) {
            ASSERT_TRUE(driver.Define(d)) << d;
        }
    }

    // Expands text on a source-file handle that has more input after the
    // current position; that input must stay untouched.
    static int ExpandInFile(ExpandDriver& driver, const std::string& text, std::string& out,
                            const std::string& following = "(after)\nnext line\n")
    {
        LexicalInput input(InputKind::FILE, following);
        ScannerOutputBuffer output;
        output.Init(input.Handle(), false);
        input.Handle()->SetScannerOutputBuffer(&output);
        auto levelBefore = input.Handle()->InputBufferStackTraceTop();
        const unsigned char frontBefore = input.Handle()->InputBufferQworkFront();
        std::set<std::string> related;
        int rc = MacroScanner::MacroExpand(input.Handle(), &driver.Table(), text, out, related);
        EXPECT_TRUE(output.IsOutput()) << "output left switched off";
        EXPECT_EQ(input.Handle()->InputBufferStackTraceTop(), levelBefore) << "level not restored";
        EXPECT_EQ(input.Handle()->InputBufferQworkFront(), frontBefore);
        input.Handle()->SetScannerOutputBuffer(nullptr);
        EXPECT_EQ(input.Rest(), following) << "input beyond the text was read";
        for (const auto& [name, info] : driver.Table().GetIdentifies()) {
            EXPECT_EQ(info.typeMask & Divuvazov::IDENTIFY_EXPANDING, 0u) << name << " left marked";
        }
        return rc;
    }
};

// Failures part-way, at several depths: each fails with an ERROR and leaves
// everything as it was (checked in ExpandInFile).
TEST_F(ExpandEngineTest, FailuresRestoreHandleOutputAndMasks)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"two(1)", "expected 2 macro arguments for two, had 1"},
        // Inside the pre-expansion of an argument: the substitution fails too.
        {"id(two(1))", "expected 2 macro arguments for two, had 1"},
        {"id(id(id(two(1))))", "expected 2 macro arguments for two, had 1"},
        // Inside the rescan of a macro's own text.
        {"callstwo", "expected 2 macro arguments for two, had 1"},
        {"id(callstwo) tail", "expected 2 macro arguments for two, had 1"},
        {"open", "premature end of macro argument"},
        {"id(1", "premature end of macro argument"},
        {"_Pragma(x)", "argument to _Pragma must be a string literal."},
    };
    for (const Case& c : cases) {
        LogCapture::Clear();
        ExpandDriver driver;
        DefineAll(driver, {"two(a,b) a b", "id(x) x", "callstwo two(1)", "open id(("});
        std::string out;
        EXPECT_EQ(ExpandInFile(driver, c.text, out), -1) << c.text;
        EXPECT_TRUE(LogCapture::Has("ERROR", c.message)) << c.text;
    }
}

TEST_F(ExpandEngineTest, SuccessLeavesHandleAsItWas)
{
    ExpandDriver driver;
    DefineAll(driver, {"id(x) x", "f(x) [x] g", "g f"});
    std::string out;
    ASSERT_EQ(ExpandInFile(driver, "id(f(1)) f(2) g", out), 0);
    EXPECT_EQ(ExpandDriver::Squeeze(ExpandDriver::Visible(out)), "[1]f[2]ff");
    // A literal that the text leaves open (a macro's lone quote) ends with
    // the text, as gcc's lone-quote token ends with its line: nothing after
    // the text is read.
    out.clear();
    ASSERT_EQ(ExpandInFile(driver, "id(1) x \"unclosed", out), 0);
    EXPECT_EQ(ExpandDriver::Squeeze(ExpandDriver::Visible(out)), "1x\"unclosed");
    EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
}

// An expansion reads its own text to its end and nothing beyond: a
// function-like name at the end, or followed by a line feed, is not invoked
// with what comes after.
TEST_F(ExpandEngineTest, InvocationSearchStopsAtTextAndLineEnd)
{
    ExpandDriver driver;
    DefineAll(driver, {"f(x) [x]"});
    std::string out;
    ASSERT_EQ(ExpandInFile(driver, "f", out), 0);
    EXPECT_EQ(out, "f");
    out.clear();
    ASSERT_EQ(ExpandInFile(driver, "f\n(1)", out), 0);
    EXPECT_EQ(out, "f\n(1)");
    out.clear();
    ASSERT_EQ(ExpandInFile(driver, "f \t", out), 0);
    EXPECT_EQ(out, "f");
    out.clear();
    ASSERT_EQ(ExpandInFile(driver, "f +", out), 0);
    EXPECT_EQ(out, "f +");
}

// Runs body on a thread of its own with the given stack size.
void RunOnStack(std::size_t stackSize, const std::function<void()>& body)
{
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stackSize), 0);
    pthread_t thread;
    auto entry = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, entry, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

void DefineChain(ExpandDriver& driver, int length)
{
    for (int i = 0; i < length; ++i) {
        ASSERT_TRUE(driver.Define("M" + std::to_string(i) + " M" + std::to_string(i + 1)));
    }
}

std::string NestedCalls(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "f(";
    }
    return text + "1" + std::string(depth, ')');
}

// Nested expansions stop at the documented depth with an ERROR. The stack
// is made large enough for the bound even in a sanitizer build.
TEST_F(ExpandEngineTest, DepthIsBounded)
{
    const int bound = MacroScanner::MAX_EXPAND_DEPTH;
    RunOnStack(256u << 20, [&] {
        {
            ExpandDriver driver;
            DefineChain(driver, bound - 10);
            std::string out;
            ASSERT_EQ(ExpandInFile(driver, "M0", out), 0);
            EXPECT_EQ(ExpandDriver::Squeeze(ExpandDriver::Visible(out)), "M" + std::to_string(bound - 10));
        }
        {
            LogCapture::Clear();
            ExpandDriver driver;
            DefineChain(driver, bound + 10);
            std::string out;
            EXPECT_EQ(ExpandInFile(driver, "M0", out), -1);
            EXPECT_TRUE(LogCapture::Has("ERROR", "macro expansion nested deeper than 4096 levels"));
        }
        {
            LogCapture::Clear();
            ExpandDriver driver;
            ASSERT_TRUE(driver.Define("f(x) x"));
            std::string out;
            ASSERT_EQ(ExpandInFile(driver, NestedCalls(200), out), 0);
            EXPECT_EQ(ExpandDriver::Squeeze(ExpandDriver::Visible(out)), "1");
            out.clear();
            EXPECT_EQ(ExpandInFile(driver, NestedCalls(bound + 10), out), -1);
            EXPECT_TRUE(LogCapture::Has("ERROR", "macro expansion nested deeper than 4096 levels"));
        }
    });
}

// On the main thread's stack the bound itself ends the deepest nesting (an
// optimized build needs some hundred bytes of stack per level); sanitizer
// builds need several times that, and the stack guard may end it first.
TEST_F(ExpandEngineTest, MainThreadReachesTheBound)
{
    ExpandDriver driver;
    ASSERT_TRUE(driver.Define("f(x) x"));
    std::string out;
    EXPECT_EQ(ExpandInFile(driver, NestedCalls(MacroScanner::MAX_EXPAND_DEPTH + 10), out), -1);
    bool bound = LogCapture::Has("ERROR", "macro expansion nested deeper than 4096 levels");
#if defined(__SANITIZE_ADDRESS__)
    for (const std::string& text : LogCapture::Texts("ERROR")) {
        bound = bound || text.rfind("macro expansion nested too deep for the stack, at ", 0) == 0;
    }
#endif
    EXPECT_TRUE(bound);
}

// A thread whose stack is too small for the bound fails the expansion with
// an ERROR instead of overflowing its stack.
TEST_F(ExpandEngineTest, SmallStackFailsCleanly)
{
    RunOnStack(1u << 20, [&] {
        ExpandDriver driver;
        ASSERT_TRUE(driver.Define("f(x) x"));
        std::string out;
        EXPECT_EQ(ExpandInFile(driver, NestedCalls(MacroScanner::MAX_EXPAND_DEPTH - 1), out), -1);
        bool found = false;
        for (const std::string& text : LogCapture::Texts("ERROR")) {
            found = found || text.rfind("macro expansion nested too deep for the stack, at ", 0) == 0;
        }
        EXPECT_TRUE(found);
    });
}

// On a text handle the text under expansion is read alone as well, and the
// handle's own text is back in front afterwards, also after a failure.
TEST_F(ExpandEngineTest, TextHandleKeepsItsRest)
{
    ExpandDriver driver;
    DefineAll(driver, {"f(x) [x]", "g f", "two(a,b) a"});
    for (auto [text, rc] : {std::pair<const char*, int>{"g(1) f (2) g", 0}, {"g(1) two(3)", -1}}) {
        LexicalInput input(InputKind::TEXT, "(rest)");
        std::string out;
        std::set<std::string> related;
        EXPECT_EQ(MacroScanner::MacroExpand(input.Handle(), &driver.Table(), text, out, related), rc) << text;
        if (rc == 0) {
            EXPECT_EQ(ExpandDriver::Squeeze(ExpandDriver::Visible(out)), "[1][2]f");
        }
        EXPECT_EQ(input.Rest(), "(rest)") << text;
    }
}

// __LINE__, __FILE__ and __COUNTER__ take their values from the handle's
// source file, also inside arguments and rescanned texts.
TEST_F(ExpandEngineTest, DynamicBuiltinsInsideExpansions)
{
    ExpandDriver driver;
    DefineAll(driver, {"C(x) [x]", "N __COUNTER__"});
    std::string out;
    ASSERT_EQ(ExpandInFile(driver, "__LINE__ C(__COUNTER__) N C(N) __FILE__", out), 0);
    EXPECT_EQ(ExpandDriver::Squeeze(ExpandDriver::Visible(out)), "1[0]1[2]\"lexical.c\"");
}

TEST_F(ExpandEngineTest, BlueMarkTravelsWithTheText)
{
    ExpandDriver driver;
    DefineAll(driver, {"foo foo", "bar [foo]"});
    std::string out;
    ASSERT_EQ(ExpandInFile(driver, "foo bar", out), 0);
    // Each inner foo carries the marker; the outer names are gone.
    EXPECT_EQ(out, FD + FB + "foo" + " " + FD + "[" + FD + FB + "foo" + FC + "]" + FC);
}

// Names met during an expansion that the table knows join the set, also
// the undefined ones; names used only inside arguments do not.
TEST_F(ExpandEngineTest, RelatedMacroSet)
{
    ExpandDriver driver;
    DefineAll(driver, {"A B known", "B 1", "F(x) x C", "C 2", "D 3"});
    driver.Table().AddMacroPlatformType("known", Divuvazov::PLATFORM_ARM);  // known, not defined
    std::string out;
    std::set<std::string> related;
    LexicalInput input(InputKind::FILE, "");
    ASSERT_EQ(MacroScanner::MacroExpand(input.Handle(), &driver.Table(), "A F(D) plain", out, related), 0);
    EXPECT_EQ(related, (std::set<std::string>{"A", "B", "C", "F", "known"}));
}

struct ArgCase {
    const char* text;  // after the "("
    std::uint32_t params;
    bool variadic;
    std::vector<std::string> args;
    const char* rest;  // what follows the ")"
};

TEST_F(ExpandEngineTest, ArgumentCollection)
{
    const ArgCase cases[] = {
        // A blank before a "," stays, one before the ")" goes; the edges
        // go when the argument is put in.
        {"a , b )x", 2, false, {"a ", " b"}, "x"},
        {"  a   b  )", 1, false, {" a b"}, ""},
        {"(1,(2,3)), [x )", 2, false, {"(1,(2,3))", " [x"}, ""},
        {"a/* c */b, c // d\n)", 2, false, {"a b", " c"}, ""},
        {"a\n\n  b)", 1, false, {"a b"}, ""},
        {"\"x,)\" , ')')", 2, false, {"\"x,)\" ", " ')'"}, ""},
        {")", 0, false, {}, ""},
        {" )", 0, false, {}, ""},
        {")", 1, false, {""}, ""},
        {"1)", 2, true, {"1", ""}, ""},
        {"1, 2, 3)", 2, true, {"1", " 2, 3"}, ""},
        {"1,)", 2, true, {"1", ""}, ""},
        {"a, b)", 1, true, {"a, b"}, ""},
        {"R\"(,))\", x)", 2, false, {"R\"(,))\"", " x"}, ""},
    };
    for (const ArgCase& c : cases) {
        for (InputKind kind : {InputKind::TEXT, InputKind::FILE}) {
            LexicalInput input(kind, c.text);
            Divuvazov::MacroScanArgs request{c.params, c.variadic, "m"};
            MacroArgs args;
            std::string scratch;
            ASSERT_EQ(MacroScanner::MacroScanArgs(input.Handle(), request, args, scratch), 0) << c.text;
            std::vector<std::string> texts;
            for (const MacroArgument& arg : args) {
                texts.emplace_back(arg.Text());
            }
            EXPECT_EQ(texts, c.args) << c.text << " " << InputKindName(kind);
            // A source file's last line gets its line feed.
            EXPECT_EQ(input.Rest(), c.rest + std::string(kind == InputKind::FILE ? "\n" : "")) << c.text;
        }
    }
}

TEST_F(ExpandEngineTest, TrimWhiteSpaceKeepsPlaceholders)
{
    struct {
        std::string in, out;
    } cases[] = {
        {"  a b  ", "a b"},
        // An edge keeps one placeholder for its run: texts expanded in one
        // another do not gather a placeholder per level.
        {FD + " " + FC + "a" + FC + FD + FD, FD + "a" + FD},
        {" " + FD + FC + FD + " ", FD},
        {"a" + FD + FD + "b" + FD, "a" + FD + FD + "b" + FD},
        {"", ""},
        {FC + "x" + FB + "y", "x" + FB + "y"},
    };
    for (auto& c : cases) {
        std::string text = c.in;
        MacroScanner::TrimWhiteSpace(text);
        EXPECT_EQ(text, c.out);
    }
    EXPECT_EQ(MacroScanner::GetNthArg({"a", "b"}, 2), "b");
    EXPECT_EQ(MacroScanner::GetNthArg({"a", "b"}, 3), "");
    EXPECT_EQ(MacroScanner::GetNthArg({"a", "b"}, 0), "");
    for (unsigned char c : {'\t', '\n', '\v', '\f', '\r', ' '}) {
        EXPECT_TRUE(MacroScanner::IsWhite(c));
    }
    EXPECT_FALSE(MacroScanner::IsWhite(0xFC));
    EXPECT_FALSE(MacroScanner::IsWhite(0));
}

TEST_F(ExpandEngineTest, Stringize)
{
    struct {
        std::string arg, out;
    } cases[] = {
        {" a + b ", "\"a + b\""},
        {FD + FC + " x" + FB + "y" + FC + " " + FD, "\"xy\""},
        {"\"a\\b\" c", "\"\\\"a\\\\b\\\" c\""},
        {"'\"' '\\''", "\"'\\\"' '\\\\''\""},
        {"a?b", "\"a\\?b\""},
        {"R\"x(\\)\")x\"", "\"R\\\"x(\\\\)\\\")x\\\"\""},
        {"", "\"\""},
    };
    for (auto& c : cases) {
        std::string out;
        ASSERT_EQ(MacroScanner::Stringize(c.arg, out), 0) << c.arg;
        EXPECT_EQ(out, c.out) << c.arg;
    }
    std::string out;
    EXPECT_EQ(MacroScanner::Stringize("\"open", out), -1);
    EXPECT_TRUE(LogCapture::Has("ERROR", "StrLiteral is not closed with \""));
}

TEST_F(ExpandEngineTest, PragmaArgument)
{
    struct {
        std::vector<std::string> args;
        int rc;
        std::string result;  // the pragma text, or the message
    } cases[] = {
        {{" \"omp parallel\""}, 0, "omp parallel"},
        {{"L\"once\""}, 0, "once"},
        {{"\"a\\\"b\\\\c\\td\""}, 0, "a\"b\\ctd"},
        {{"\"x\" "}, 0, "x"},
        {{"\"x\"  y"}, -1, "argument to _Pragma must be a string literal"},
        {{"\"unclosed"}, -1, "argument to _Pragma must be a string literal"},
        {{"x"}, -1, "argument to _Pragma must be a string literal."},
        {{"ident"}, -1, "argument to _Pragma must be a string literal."},
        {{"\"a\"", "\"b\""}, -1, "The number of elements in args does meet the requirement."},
        {{}, -1, "The number of elements in args does meet the requirement."},
    };
    for (auto& c : cases) {
        LogCapture::Clear();
        MacroArgs args(c.args.begin(), c.args.end());
        std::string scratch;
        ASSERT_EQ(MacroScanner::ParsePragmaArg(args, scratch), c.rc) << (c.args.empty() ? "" : c.args[0]);
        if (c.rc == 0) {
            EXPECT_EQ(args[0].Text(), c.result);
        } else {
            EXPECT_TRUE(LogCapture::Has("ERROR", c.result)) << c.result;
        }
    }
}

TEST_F(ExpandEngineTest, DotAtTheEndAndNumbers)
{
    ExpandDriver driver;
    DefineAll(driver, {"dot(x) x.", "e 1"});
    std::string out;
    ASSERT_EQ(ExpandInFile(driver, "dot(a) .", out), 0);
    EXPECT_EQ(ExpandDriver::Squeeze(ExpandDriver::Visible(out)), "a..");
    out.clear();
    ASSERT_EQ(ExpandInFile(driver, "10'000e 0x1e+e 1.e-e .5e .* ... e", out), 0);
    EXPECT_EQ(ExpandDriver::Visible(out), "10'000e 0x1e+e 1.e-e .5e .* ... 1 ");
}

TEST_F(ExpandEngineTest, Tables)
{
    MacroScanner::InitexpMap();
    MacroScanner::InitScanArgFuncMap();
    EXPECT_EQ(MacroScanner::expMap.size(), 256u);
    EXPECT_EQ(MacroScanner::expMap['"'], MacroScanner::EXPAND_DOUBLE_QUOTE);
    EXPECT_EQ(MacroScanner::expMap['\''], MacroScanner::EXPAND_SINGLE_QUOTE);
    EXPECT_EQ(MacroScanner::expMap[0xFB], MacroScanner::EXPAND_NO_EXPAND_MARKER);
    EXPECT_EQ(MacroScanner::expMap[0], MacroScanner::EXPAND_TEXT_END);
    EXPECT_EQ(MacroScanner::expMap['.'], MacroScanner::EXPAND_DOT);
    EXPECT_EQ(MacroScanner::expMap['7'], MacroScanner::EXPAND_DIGIT);
    EXPECT_EQ(MacroScanner::expMap['_'], MacroScanner::EXPAND_IDENTIFIER);
    EXPECT_EQ(MacroScanner::expMap['+'], MacroScanner::EXPAND_ORDINARY);
    auto handlers = [](const auto& table) {
        return std::count_if(table.begin(), table.end(), [](auto handler) { return handler != nullptr; });
    };
    EXPECT_EQ(handlers(MacroScanner::scanArgFuncMap), 13);
    EXPECT_EQ(handlers(MacroScanner::expandTextFuncMap), 3);
}

TEST_F(ExpandEngineTest, PasteHelpers)
{
    EXPECT_EQ(MacroScanner::DealDefaultCond2({"a " + FD, " " + FB + "b"}, 1), "ab");
    EXPECT_EQ(MacroScanner::DealDefaultCond2({"", FB + "b"}, 1), FB + "b");
    std::size_t pos = 0;
    EXPECT_TRUE(MacroScanner::CalcArgiExpandPos("x " + FB + "id", pos));
    EXPECT_EQ(pos, 2u);
    EXPECT_FALSE(MacroScanner::CalcArgiExpandPos("x " + FB + "+", pos));
    EXPECT_FALSE(MacroScanner::CalcArgiExpandPos(FB + "id x", pos));
    EXPECT_FALSE(MacroScanner::CalcArgiExpandPos("plain", pos));
}

}  // namespace

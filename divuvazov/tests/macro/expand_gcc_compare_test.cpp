// Expansions compared with gcc -E -P on the same text, white space removed.
// Each case is run through the expansion engine by ExpandDriver (definitions
// into the macro table, every other line expanded as running text). Where the
// engine deliberately differs from gcc the case pins the engine's own result
// and says why.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ExpandDriver.h"
#include "LogCapture.h"
#include "TempTree.h"
#include "TokenDriver.h"

namespace {

enum class Expect {
    GCC,     // equal to gcc -E -P
    PINNED,  // a deliberate difference: equal to pinned, and gcc differs
    ERROR,   // fails with the message error; gcc fails as well
    ERROR_PINNED,  // fails with the message error, where gcc goes on
};

struct ExpandCase {
    const char* name;
    const char* source;
    Expect expect;
    const char* detail;  // pinned result (squeezed) or the error message
    // Whether the case also runs through the tokenizer; the reason when not.
    const char* notViaTokenizer = nullptr;
    // Whether it also runs through ExpandDriver; the reason when not.
    const char* notViaEngineDriver = nullptr;
};

const ExpandCase kCases[] = {
    // Rescanning and blue paint.
    {"self_reference", "#define foo foo\nfoo\n", Expect::GCC, ""},
    {"mutual_reference", "#define a b\n#define b a\na b\n", Expect::GCC, ""},
    {"self_reference_inside_other", "#define foo foo x\n#define bar [foo]\nbar foo\n", Expect::GCC, ""},
    {"painted_name_at_end", "#define f(x) x f\nf(1)(2)\n", Expect::GCC, ""},
    {"painted_argument", "#define id(x) x\nid(id)(3) id(id(4))\n", Expect::GCC, ""},
    {"standard_example",
     "#define x 3\n#define f(a) f(x * (a))\n#undef x\n#define x 2\n#define g f\n#define z z[0]\n"
     "#define m(a) a(w)\n#define w 0,1\n#define t(a) a\n#define p() int\n#define q(x) x\n"
     "#define r(x,y) x ## y\n#define str(x) # x\n"
     "f(y+1) + f(f(z)) % t(t(g)(0) + t)(1);\n"
     "g(x+(3,4)-w) | m(f)^m(m);\n"
     "p() i[q()] = { q(1), r(2,3), r(4,), r(,5), r(,) };\n"
     "char c[2][6] = { str(hello), str() };\n",
     Expect::GCC, ""},
    // Built-ins whose value the input layer gives, inside expansions too.
    {"dynamic_builtins", "#define L __LINE__\n#define C(x) x __COUNTER__\nL C(__LINE__) C(__COUNTER__) __COUNTER__\n",
     Expect::GCC, "", nullptr, "the driver expands text without a source file, which __LINE__ needs"},
    // Function-like names without "(".
    {"function_name_alone", "#define f(x) [x]\nint f; f + f(2) f\n", Expect::GCC, ""},
    {"function_name_from_expansion", "#define f(x) [x]\n#define g f\ng(1) g (2) g\n", Expect::GCC, ""},
    {"function_name_then_slash", "#define f(x) [x]\nf /2 f/ 3\n", Expect::GCC, ""},
    {"function_name_then_comment", "#define f(x) [x]\nf /* c */ (1)\n", Expect::GCC, ""},
    // Nested calls and argument shapes.
    {"nested_calls", "#define f(x) (x+1)\nf(f(f(1)))\n", Expect::GCC, ""},
    {"nested_parentheses", "#define add(a,b) a+b\nadd(add(1,2),add(3,(4,5)))\n", Expect::GCC, ""},
    {"empty_arguments", "#define two(a,b) <a|b>\n#define one(a) <a>\n#define none() <>\ntwo(,) one() none()\n",
     Expect::GCC, ""},
    {"literals_in_arguments", "#define f(x) x\nf(\"a,b\" ',' \"(\")\n", Expect::GCC, ""},
    {"comments_in_arguments", "#define f(x,y) x|y\nf(a/*,*/b, c // d\n)\n", Expect::GCC, ""},
    {"multiline_arguments", "#define f(x,y) x|y\nf(a\n  ,\n  b\n)\n", Expect::GCC, ""},
    {"operators_kept_apart", "#define neg(x) -x\n#define plus(x) x+\nneg(-1) plus(+) 1\n", Expect::GCC, ""},
    {"numbers_copied_whole", "#define e 1\n#define f(x) x\nf(1e+5) f(0x1e) f(.5e-3) e..e 0x1p-e\n", Expect::GCC, ""},
    {"pp_numbers_copied_whole", "#define e 1\n#define f(x) x\nf(1e+e) .5e-e f(1.e-e)\n", Expect::GCC, "",
     "the tokenizer's number reader takes only numbers that are C constants"},
    // Variadic macros and the GNU comma rule.
    {"variadic_forms", "#define E(a, ...) [a|__VA_ARGS__]\nE(1) E(1,) E(1,2,3) E((1,2),3)\n", Expect::GCC, ""},
    {"named_variadic", "#define N(a, rest...) a|rest\nN(1) N(1,2,3)\n", Expect::GCC, ""},
    {"gnu_comma", "#define V(fmt, ...) f(fmt, ##__VA_ARGS__)\nV(a) V(a,b) V(a,b,c)\n", Expect::GCC, ""},
    // A variadic part that is there but empty keeps the comma.
    {"gnu_comma_empty_variadic", "#define V(fmt, ...) f(fmt, ##__VA_ARGS__)\nV(a,)\n", Expect::GCC, ""},
    {"gnu_comma_named", "#define V(fmt, args...) f(fmt , ## args)\nV(a) V(a, b)\n", Expect::GCC, ""},
    // With "..." as the only parameter an empty argument drops the comma.
    {"gnu_comma_only_variadic", "#define W(...) g(0, ##__VA_ARGS__)\nW() W(1)\n", Expect::GCC, ""},
    {"va_opt", "#define F(a, ...) f(a __VA_OPT__(,) __VA_ARGS__)\n#define S(...) #__VA_OPT__(x __VA_ARGS__ y)\n"
               "F(1) F(1, 2) S() S(1, 2)\n", Expect::GCC, ""},
    {"variadic_stringized", "#define C(...) #__VA_ARGS__ |__VA_ARGS__\nC(a, b ,c) C()\n", Expect::GCC, ""},
    // Stringizing.
    {"stringize_edges", "#define s(x) #x\ns( a  +  b ) s(  ) s(a \"b\" c) s(a\n  b)\n", Expect::GCC, ""},
    {"stringize_literals", "#define s(x) #x\ns(\"x\\\\y\") s('\\'') s(\"\\\"\") s('\"')\n", Expect::GCC, ""},
    {"stringize_raw_string", "#define s(x) #x\ns(R\"d(a\\b\"c)d\")\n", Expect::GCC, ""},
    {"stringize_not_expanded", "#define xs(x) s(x)\n#define s(x) #x\n#define V 1+2\nxs(V) s(V)\n", Expect::GCC, ""},
    // "?" gets a backslash so that no trigraph can form; gcc leaves it.
    {"stringize_question_mark", "#define s(x) #x\ns(a?b) s(\"??=\")\n", Expect::PINNED, "\"a\\?b\"\"\\\"\\?\\?=\\\"\""},
    // Pasting.
    {"paste_forms", "#define cat(a,b) a##b\ncat(x,y) cat(1,2) cat(,y) cat(x,) cat(,) cat(+,=)\n", Expect::GCC, ""},
    {"paste_then_rescan",
     "#define cat(a,b) a ## b\n#define xcat(a,b) cat(a,b)\n#define A 1\n#define B 2\n#define AB ab\n"
     "cat(A,B) xcat(A,B)\n",
     Expect::GCC, ""},
    {"paste_operand_unexpanded", "#define P(x) x x##_t _##x\n#define T int\nP(T)\n", Expect::GCC, ""},
    {"paste_chain", "#define three(a,b,c) a##b##c\nthree(1,2,3) three(,,z) three(x,,)\n", Expect::GCC, ""},
    {"paste_text_operands", "#define L(x) pre_##x##_post\nL(mid) L()\n", Expect::GCC, ""},
    // _Pragma.
    {"pragma_plain", "a _Pragma(\"omp parallel for\") b\n", Expect::GCC, ""},
    {"pragma_from_macro", "#define DO(x) _Pragma(#x) y\nDO(message(\"hi\"))\n", Expect::GCC, ""},
    // The operand is macro-expanded before it is read as a string.
    {"pragma_operand_expanded",
     "#define S(x) #x\n#define XS(x) S(x)\n#define M(x) _Pragma(S(message(x)))\n#define P GCC visibility push(default)\n"
     "M(\"hi\") z _Pragma(XS(P)) w\n",
     Expect::GCC, ""},
    {"pragma_wide", "_Pragma(L\"weak foo\")\n", Expect::GCC, ""},
    {"pragma_escapes", "_Pragma(\"message(\\\"a\\\\\\\\b\\\")\")\n", Expect::GCC, ""},
    // The backslash of any escape is dropped, so "\t" becomes "t"; gcc only
    // takes apart \" and \\.
    {"pragma_escaped_tab", "_Pragma(\"a\\tb\")\n", Expect::PINNED, "#pragmaatb"},
    // Argument errors.
    {"too_few_arguments", "#define two(a,b) a b\ntwo(1)\n", Expect::ERROR, "expected 2 macro arguments for two, had 1"},
    {"too_many_arguments", "#define one(a) a\none(1,2)\n", Expect::ERROR, "expected 1 macro arguments for one, had 2"},
    {"arguments_to_none", "#define none() x\nnone(1)\n", Expect::ERROR, "expected 0 macro arguments for none, had 1"},
    {"unterminated_arguments", "#define f(a) a\nf(1\n", Expect::ERROR, "premature end of macro argument"},
    {"pragma_not_string", "_Pragma(1)\n", Expect::ERROR, "argument to _Pragma must be a string literal."},
    {"pragma_two_arguments", "_Pragma(\"a\", \"b\")\n", Expect::ERROR,
     "expected 1 macro arguments for _Pragma, had 2"},
    {"pragma_text_after_string", "_Pragma(\"a\" b)\n", Expect::ERROR, "argument to _Pragma must be a string literal"},
    // An invocation that a rescanned text leaves open takes its arguments
    // from the text around it, as Boost.MPL's sequence test does.
    {"arguments_from_enclosing_text",
     "#define CAT(a,b) CAT_I(a, b)\n#define CAT_I(a,b) a ## b\n#define RPAREN() )\n"
     "#define IS_SEQ_0(x) IS_SEQ_1(x\n#define IS_SEQ_IS_SEQ_0 IS_SEQ_ALWAYS_0(\n"
     "#define IS_SEQ_IS_SEQ_1(unused) 1\n#define IS_SEQ_ALWAYS_0(unused) 0\n"
     "#define IS_SEQ(seq) CAT(IS_SEQ_, IS_SEQ_0 seq RPAREN())\n"
     "IS_SEQ(int) IS_SEQ((int)) IS_SEQ(a b)\n",
     Expect::GCC, ""},
    {"arguments_beyond_nested_expansion", "#define f(a) [a]\n#define g f\n#define h g(~\n#define X(y) h y)\nX(5)\n",
     Expect::GCC, ""},
    {"arguments_beyond_expansion", "#define f(a) [a]\n#define g f\n#define h g(~\nh 5)\n", Expect::GCC, ""},
    // An invocation left open at the end of the outermost expansion, the one
    // the tokenizer hands over, reads on into the source, as with gcc.
    {"arguments_beyond_outermost_expansion",
     "#define BB(x) [x]\n#define AA BB(\n#define CC AA\n#define T(a, b) <a|b>\n#define OT T(1,\n"
     "AA 1) 2) CC 3) 4) OT 2) 5\n",
     Expect::GCC, ""},
    // A macro without parameters takes no argument from "( )" that other
    // expansions assemble.
    {"empty_arguments_from_expansions",
     "#define Z() 0\n#define list ( )\n#define LP (\n#define RP )\n#define F(x) x\nF(Z list) F(Z LP RP)\n",
     Expect::GCC, ""},
    // A name painted in an argument gets pasted into a new name, which is
    // not painted.
    {"paste_painted_left_operand",
     "#define CAT(a,b) CAT_I(a,b)\n#define CAT_I(a,b) a##b\n#define IS(x) CAT(IS, x)\n#define IS_T yes\n"
     "IS(_T) IS()\n",
     Expect::GCC, ""},
};

std::string Errors()
{
    std::string all;
    for (const std::string& text : LogCapture::Texts("ERROR")) {
        all += "ERROR " + text + "\n";
    }
    return all;
}

// Lines that are not "#pragma" lines.
std::string WithoutPragmaLines(const std::string& text)
{
    std::string kept;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        if (line.find_first_not_of(" \t") != std::string::npos &&
            line.compare(line.find_first_not_of(" \t"), 7, "#pragma") == 0) {
            continue;
        }
        kept += line + "\n";
    }
    return kept;
}

class ExpandGccTest : public ::testing::TestWithParam<ExpandCase> {
protected:
    void SetUp() override { LogCapture::Clear(); }
};

TEST_P(ExpandGccTest, MatchesGcc)
{
    const ExpandCase& c = GetParam();
    if (c.notViaEngineDriver != nullptr) {
        GTEST_SKIP() << c.notViaEngineDriver;
    }
    ExpandDriver driver;
    std::string ours;
    int rc = driver.Preprocess(c.source, ours);
    bool gccOk = false;
    const std::string gcc = ExpandDriver::Squeeze(ExpandDriver::Gcc(c.source, gccOk));
    switch (c.expect) {
        case Expect::GCC:
            ASSERT_EQ(rc, 0) << c.source;
            ASSERT_TRUE(gccOk);
            EXPECT_EQ(ExpandDriver::Squeeze(ours), gcc) << c.source;
            EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
            break;
        case Expect::PINNED:
            ASSERT_EQ(rc, 0) << c.source;
            EXPECT_EQ(ExpandDriver::Squeeze(ours), c.detail) << c.source;
            EXPECT_NE(gcc, c.detail) << "gcc agrees now: " << c.source;
            break;
        case Expect::ERROR:
        case Expect::ERROR_PINNED:
            EXPECT_EQ(rc, -1) << c.source;
            EXPECT_TRUE(LogCapture::Has("ERROR", c.detail)) << c.source;
            EXPECT_EQ(gccOk, c.expect == Expect::ERROR_PINNED) << c.source;
            break;
    }
    // Whatever the result, the handle is back at its own level and no macro
    // is left marked as being expanded.
    EXPECT_TRUE(driver.Handle().InputBufferQworkEmpty());
    for (const auto& [name, info] : driver.Table().GetIdentifies()) {
        EXPECT_EQ(info.typeMask & Divuvazov::IDENTIFY_EXPANDING, 0u) << name;
    }
}

// The preprocessed output without its line markers ("# <line> <file>"),
// white space removed.
std::string SqueezedWithoutMarkers(const std::string& output)
{
    std::string kept;
    std::size_t pos = 0;
    while (pos < output.size()) {
        std::size_t end = output.find('\n', pos);
        std::string line = output.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? output.size() : end + 1;
        if (line.size() >= 3 && line[0] == '#' && line[1] == ' ' && line[2] >= '0' && line[2] <= '9') {
            continue;
        }
        kept += line + "\n";
    }
    return ExpandDriver::Squeeze(kept);
}

// The same cases read from a source file by the tokenizer, which expands
// the macros of running text through the engine in place.
TEST_P(ExpandGccTest, ThroughTheTokenizer)
{
    const ExpandCase& c = GetParam();
    if (c.notViaTokenizer != nullptr) {
        GTEST_SKIP() << c.notViaTokenizer;
    }
    TempTree tree;
    const std::string source = tree.Write("main.c", c.source);
    const std::string output = tree.Path("main.i");
    int rc = 0;
    {
        TokenDriver driver;
        rc = driver.Run(source, output);
        for (const auto& [name, info] : driver.table.GetIdentifies()) {
            EXPECT_EQ(info.typeMask & Divuvazov::IDENTIFY_EXPANDING, 0u) << name;
        }
        EXPECT_TRUE(driver.out.IsOutput() || rc != 0);
    }  // the output file is complete once the driver is gone
    bool gccOk = false;
    const std::string gccText = ExpandDriver::Gcc(c.source, gccOk);
    const std::string gcc = ExpandDriver::Squeeze(gccText);
    const std::string ours = SqueezedWithoutMarkers(ReadWholeFile(output));
    // The token driver blanks every directive line but "#define" and
    // "#undef", the "#pragma" lines that _Pragma makes among them.
    const bool pragma = std::string(c.source).find("_Pragma") != std::string::npos;
    switch (c.expect) {
        case Expect::GCC:
            ASSERT_EQ(rc, 0) << c.source << Errors();
            EXPECT_EQ(ours, pragma ? ExpandDriver::Squeeze(WithoutPragmaLines(gccText)) : gcc) << c.source;
            EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
            break;
        case Expect::PINNED:
            ASSERT_EQ(rc, 0) << c.source << Errors();
            EXPECT_EQ(ours, pragma ? std::string() : std::string(c.detail)) << c.source;
            break;
        case Expect::ERROR:
        case Expect::ERROR_PINNED:
            EXPECT_EQ(rc, -1) << c.source;
            EXPECT_TRUE(LogCapture::Has("ERROR", c.detail)) << c.source;
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpandGccTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ExpandCase>& info) { return std::string(info.param.name); });

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fifty parameters: the indices that are also the codes of 0x1F, blank,
// comma, full stop and slash are substituted, stringized and pasted as
// parameters, never as text.
TEST(ExpandFixtureTest, FiftyParameters)
{
    LogCapture::Clear();
    const std::string dir = std::string(DIVUVAZOV_FIXTURES) + "/lexical/";
    ExpandDriver driver;
    std::string ours;
    ASSERT_EQ(driver.Preprocess(ReadFile(dir + "params50.c"), ours), 0);
    EXPECT_EQ(ExpandDriver::Squeeze(ours), ExpandDriver::Squeeze(ReadFile(dir + "params50.expected")));
    bool ok = false;
    EXPECT_EQ(ExpandDriver::Squeeze(ours), ExpandDriver::Squeeze(ExpandDriver::Gcc(ReadFile(dir + "params50.c"), ok)));
    EXPECT_TRUE(ok);
}

// Golden fixtures: each expand/<name>.c expands to the white-space-free form
// of expand/<name>.expected (gcc -E -P's output, kept), and to gcc's live
// output where gcc is there.
TEST(ExpandFixtureTest, GoldenFixtures)
{
    for (const char* name : {"standard_examples", "rescan_and_paint"}) {
        LogCapture::Clear();
        const std::string base = std::string(DIVUVAZOV_FIXTURES) + "/expand/" + name;
        const std::string source = ReadFile(base + ".c");
        ASSERT_FALSE(source.empty()) << base;
        ExpandDriver driver;
        std::string ours;
        ASSERT_EQ(driver.Preprocess(source, ours), 0) << name;
        EXPECT_EQ(ExpandDriver::Squeeze(ours), ExpandDriver::Squeeze(ReadFile(base + ".expected"))) << name;
        bool ok = false;
        const std::string gcc = ExpandDriver::Gcc(source, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(ExpandDriver::Squeeze(ours), ExpandDriver::Squeeze(gcc)) << name;
        EXPECT_TRUE(LogCapture::Texts("ERROR").empty()) << name;
    }
}

}  // namespace

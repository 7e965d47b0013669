// Boost.Preprocessor through the expansion engine, compared with gcc -E -P.
// The macro definitions of the headers are taken from gcc -E -dM (the engine
// does not read #include itself); the use lines are then expanded by the
// engine and by gcc, and the results compared with white space removed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "ExpandDriver.h"
#include "LogCapture.h"
#include "TempTree.h"
#include "SchedHarness.h"

namespace {

const char* const kHeaders =
    "#include <boost/preprocessor/variadic/elem.hpp>\n"
    "#include <boost/preprocessor/repetition/repeat.hpp>\n"
    "#include <boost/preprocessor/seq/for_each.hpp>\n"
    "#include <boost/preprocessor/punctuation/comma_if.hpp>\n";

struct BoostCase {
    const char* name;
    const char* uses;
    const char* part;  // a piece of the squeezed result, so that both sides are not just empty
};

const BoostCase kCases[] = {
    {"variadic_elem", "BOOST_PP_VARIADIC_ELEM(0, a, b, c) BOOST_PP_VARIADIC_ELEM(2, a, b, c, d)\n"
                      "BOOST_PP_VARIADIC_ELEM(3, (1,2), [x], \"s\", last)\n", "aclast"},
    {"repeat", "#define M(z, n, data) data##n = n;\nBOOST_PP_REPEAT(5, M, x)\nBOOST_PP_REPEAT(0, M, y)\n", "x0=0;x1=1;x2=2;x3=3;x4=4;"},
    {"repeat_nested",
     "#define INNER(z, n, d) d##n\n#define OUTER(z, n, d) { BOOST_PP_REPEAT_ ## z(n, INNER, d) }\n"
     "BOOST_PP_REPEAT(4, OUTER, v)\n", "{}{v0}{v0v1}{v0v1v2}"},
    {"repeat_long", "#define E(z, n, d) BOOST_PP_COMMA_IF(n) d[n]\nint a[] = { BOOST_PP_REPEAT(40, E, t) };\n", "t[38],t[39]};"},
    {"seq_for_each", "#define OP(r, data, elem) data(elem);\nBOOST_PP_SEQ_FOR_EACH(OP, f, (a)(b)(c))\n", "f(a);f(b);f(c);"},
    {"seq_for_each_tuples",
     "#define DECL(r, data, elem) data BOOST_PP_VARIADIC_ELEM(0, elem) BOOST_PP_VARIADIC_ELEM(1, elem);\n"
     "#define FIELDS ((int, x))((char, y))((long, z))\n"
     "#define TUPLE_DECL(r, data, elem) DECL(r, data, BOOST_PP_REM elem)\n"
     "BOOST_PP_SEQ_FOR_EACH(TUPLE_DECL, static, FIELDS)\n", "staticintx;staticchary;staticlongz;"},
};

bool HaveBoost()
{
    struct stat st;
    return stat("/usr/include/boost/preprocessor.hpp", &st) == 0;
}

class ExpandBoostTest : public ::testing::TestWithParam<BoostCase> {};

TEST_P(ExpandBoostTest, MatchesGcc)
{
    if (!HaveBoost()) {
        GTEST_SKIP() << "libboost1.74-dev is not installed";
    }
    static const std::string definitions = [] {
        bool ok = false;
        std::string defs = ExpandDriver::Gcc(kHeaders, ok, "-dM");
        return ok ? defs : std::string();
    }();
    ASSERT_FALSE(definitions.empty());
    LogCapture::Clear();
    const BoostCase& c = GetParam();
    ExpandDriver driver;
    std::string ours;
    ASSERT_EQ(driver.Preprocess(definitions + c.uses, ours), 0) << LogCapture::Texts("ERROR").size();
    bool ok = false;
    const std::string gcc = ExpandDriver::Gcc(std::string(kHeaders) + c.uses, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ExpandDriver::Squeeze(ours), ExpandDriver::Squeeze(gcc));
    EXPECT_NE(ExpandDriver::Squeeze(ours).find(c.part), std::string::npos) << ExpandDriver::Squeeze(ours);
    EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
}

// The ".i" text without its line markers, white space removed. Lines made of
// a "#" and blanks only are dropped as well: the run echoes the null
// directives of Boost's headers ("#" alone, or "# /* comment */") that way,
// a matter of the directive output, not of the expansions compared here.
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
        if (!line.empty() && line[0] == '#' && line.find_first_not_of(" \t", 1) == std::string::npos) {
            continue;
        }
        kept += line + "\n";
    }
    return ExpandDriver::Squeeze(kept);
}

// A whole run: the headers are read through #include from the host's
// folders, the uses expanded by the tokenizer and the engine.
TEST_P(ExpandBoostTest, ThroughARun)
{
    if (!HaveBoost()) {
        GTEST_SKIP() << "libboost1.74-dev is not installed";
    }
    const BoostCase& c = GetParam();
    TempTree tree;
    const std::string body = std::string(kHeaders) + c.uses;
    const std::string source = tree.Write("boost.c", body);
    SchedHarness::Run run = SchedHarness::RunSource(source);
    ASSERT_TRUE(run.Ok()) << run.Result();
    bool ok = false;
    const std::string gcc = ExpandDriver::Gcc(body, ok);
    ASSERT_TRUE(ok);
    const std::string ours = SqueezedWithoutMarkers(run.output);
    EXPECT_EQ(ours, ExpandDriver::Squeeze(gcc));
    EXPECT_NE(ours.find(c.part), std::string::npos) << ours;
}

INSTANTIATE_TEST_SUITE_P(Boost, ExpandBoostTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BoostCase>& info) { return std::string(info.param.name); });

}  // namespace

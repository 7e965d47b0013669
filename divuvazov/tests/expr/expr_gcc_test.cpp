// "#if" values compared with gcc's preprocessor: every case is asked as 64
// one-bit conditions ((E) >> k & 1, which reads the same under both ways of
// shifting) and one signedness condition, through gcc -E and through the
// tokenizer and evaluator, so the whole 64-bit value and its unsigned flag
// must agree. A second table pins where this evaluator deliberately differs
// from gcc and checks that gcc still does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "expr/ExprEvaluator.h"
#include "ExprLineDriver.h"
#include "LogCapture.h"

namespace {

// Each entry is the text after "#define", given unchanged to gcc and to the driver so that both
// expand the same macros. SELF checks that a macro is not expanded inside itself: it becomes (SELF
// + 1), where the inner name is worth 0, giving 1.
const char* const kDefinitions[] = {
    "PLAIN 5",
    "EMPTY",
    "NEG -3",
    "UMAX 0xffffffffffffffff",
    "BIG 9223372036854775807",
    "ADD(a, b) ((a) + (b))",
    "TWICE(x) ADD(x, x)",
    "CAT(a, b) a ## b",
    "SELF (SELF + 1)",
    "FN(x) x",
};

// Every expression must be one gcc accepts, since a single rejected condition costs the answers to
// all of them.
const char* const kCases[] = {
    "1 + 2 * 3 - 4 / 2 % 3",
    "(1 + 2) * (3 - 4) / 2",
    "-7 / 2",
    "-7 % 2",
    "7 / -2",
    "-7 % -2",
    "-1 / 2u",
    "-1 % 10u",
    "~0u >> 3 << 1",
    "~0u >> 60",
    "0x8000000000000000 >> 4",
    "1 << 63",
    "(1 << 62) * 4",
    "BIG + 1",
    "BIG * BIG",
    "-BIG - 2",
    "-(-BIG - 1)",
    "UMAX + 2",
    "UMAX / 3",
    "UMAX % 1000",
    "NEG < 0u",
    "NEG < 0",
    "NEG * NEG * NEG",
    "(NEG, 2u)",
    "1 ? NEG : 0u",
    "0 ? 0u : NEG",
    "1 ? 2 : 3 ? 4 : 5",
    "0 ? 2 : 0 ? 4 : 5",
    "1 || 0 && 0",
    "(1 || 0) && 0",
    "5 & 3 | 8 ^ 1",
    "5 & (3 | 8) ^ 1",
    "1 == 2 < 3",
    "3 != 3 >= 3",
    "!PLAIN + !!PLAIN + !0",
    "-~PLAIN",
    "ADD(PLAIN, NEG)",
    "TWICE(ADD(1, 2))",
    "CAT(12, 34) + CAT(0x, 10)",
    "SELF",
    "FN + 1",
    "FN(PLAIN) * 2",
    "PLAIN EMPTY * 2",
    "defined PLAIN + defined(EMPTY) * 2 + defined(NOPE) * 4",
    "undefined_name * 3 + 1",
    "'a' - 'A'",
    "'\\n' + '\\x7f' + '\\0'",
    "'\\377' + '\\x80' + '\\xff' * 2",
    "0x7fffffffffffffff == 9223372036854775807",
    "18446744073709551615 / 2",
    "0777 + 0x1F + 0b101",
    "10ull + 3LL - 2U",
    "(2 || 1 / 1) + (0 && 1 % 1)",
    // Every operand is read, but a division by zero whose value is not used
    // is no error.
    "0 && (1 / 0)",
    "1 || 1 % 0",
    "1 ? 1 : 1 / 0",
    "0 ? 2 / 0 : 5u",
    "PLAIN - 5 != 0 && 100 / (PLAIN - 5) > 2",
    "0 && (1 ? 2 % 0 : 3)",
};

struct Probe {
    std::string condition;
};

// The order is fixed: 64 bits from the lowest up, then signedness, 65 conditions in all, and the
// comparison relies on it. For -7 / 2 = -3 the bits read 1, 0, then 1 throughout.
std::vector<std::string> ProbesOf(const std::string& expr)
{
    std::vector<std::string> probes;
    for (int k = 0; k < 64; ++k) {
        probes.push_back("((" + expr + ") >> " + std::to_string(k) + ") & 1");
    }
    // Signed exactly when 0 * E - 1 is negative.
    probes.push_back("0 * (" + expr + ") - 1 < 0");
    // Multiplying by 0 keeps only the type of E: signed gives -1 < 0, while unsigned wraps to the
    // largest value, which is not below 0.
    return probes;
}

// gcc's answer to every condition, in order; empty when gcc failed.
std::vector<bool> AskGcc(const std::vector<std::string>& conditions)
{
    // Test cases run as processes of their own, side by side.
    static int calls = 0;
    const std::string stem = ::testing::TempDir() + "/expr_gcc_probe_" + std::to_string(getpid()) + "_" +
                             std::to_string(++calls);
    const std::string in = stem + ".c";
    const std::string out = stem + ".i";
    {
        // The stream lives in its own block so that it is flushed and closed before gcc opens the
        // file.
        std::ofstream src(in);
        for (const char* def : kDefinitions) {
            src << "#define " << def << "\n";
        }
        for (const std::string& c : conditions) {
            // Each condition leaves exactly one line, Y or N, so the answers line up with the
            // conditions by position.
            src << "#if " << c << "\nY\n#else\nN\n#endif\n";
        }
    }
    // -P keeps line markers out of the result, and -w silences warnings such as those on overflow.
    const std::string command = "gcc -std=gnu2x -E -P -w '" + in + "' -o '" + out + "' 2>/dev/null";
    // An empty answer makes the size checks in the tests fail, so a partial list is never compared
    // against the wrong conditions.
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    std::vector<bool> answers;
    {
        std::ifstream result(out);
        std::string line;
        while (std::getline(result, line)) {
            if (line == "Y" || line == "N") {
                answers.push_back(line == "Y");
            }
        }
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    return answers;
}

bool HaveGcc()
{
    return std::system("gcc --version >/dev/null 2>&1") == 0;
}

// The assertion needs a function returning void and leaves only this helper; the calling test goes
// on with the failure recorded.
void DefineAll(ExprLineDriver& d)
{
    for (const char* def : kDefinitions) {
        ASSERT_TRUE(d.Define(def)) << def;
    }
}

TEST(ExprGccCompare, SameBitsAndSignedness)
{
    if (!HaveGcc()) {
        GTEST_SKIP() << "gcc is not installed";
    }
    // All probes go into one source, so gcc runs once and not once per bit.
    std::vector<std::string> conditions;
    for (const char* expr : kCases) {
        std::vector<std::string> probes = ProbesOf(expr);
        conditions.insert(conditions.end(), probes.begin(), probes.end());
    }
    const std::vector<bool> gcc = AskGcc(conditions);
    ASSERT_EQ(gcc.size(), conditions.size());

    ExprLineDriver d;
    DefineAll(d);
    LogCapture::Clear();
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        // Undoes the layout of ProbesOf: index 64 is the signedness of the first expression, and
        // index 130 is bit 0 of the third.
        const std::string& expr = kCases[i / 65];
        ExprLineDriver::Outcome out = d.Evaluate(conditions[i]);
        ASSERT_EQ(out.rc, 0) << conditions[i];
        ASSERT_EQ(out.tokenAfter, 34u) << conditions[i];
        if (i % 65 == 64) {
            EXPECT_EQ(out.result, gcc[i]) << "signedness of " << expr;
        } else {
            EXPECT_EQ(out.result, gcc[i]) << "bit " << i % 65 << " of " << expr;
        }
    }
    EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
}

struct Difference {
    const char* condition;
    int ours;  // 1 true, 0 false, -1 an error
    bool gcc;
    const char* why;
};

// These compare whole conditions, not single bits. ~0 >> 3 << 1 is 0x3ffffffffffffffe here, thus
// not negative, while gcc keeps the sign and gets -2. A count of 64 shifts by 0 here and leaves 1,
// where gcc shifts the bit out.
const Difference kDifferences[] = {
    {"-1 >> 1 == -1", 0, true, "\">>\" fills with zero bits, also for a signed left operand"},
    {"(-8 >> 1) > 0", 1, false, "\">>\" fills with zero bits"},
    {"(~0 >> 3 << 1) < 0", 0, true, "\">>\" fills with zero bits"},
    {"1 << 64", 1, false, "shift counts are taken modulo 64"},
    {"(1 << 65) == 2", 1, false, "shift counts are taken modulo 64"},
};

TEST(ExprGccCompare, DeliberateDifferences)
{
    if (!HaveGcc()) {
        GTEST_SKIP() << "gcc is not installed";
    }
    std::vector<std::string> conditions;
    for (const Difference& diff : kDifferences) {
        conditions.push_back(diff.condition);
    }
    const std::vector<bool> gcc = AskGcc(conditions);
    ASSERT_EQ(gcc.size(), conditions.size());
    ExprLineDriver d;
    DefineAll(d);
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const Difference& diff = kDifferences[i];
        // gcc's side is checked as well, so a row fails once the difference it describes no longer
        // exists.
        EXPECT_EQ(gcc[i], diff.gcc) << diff.condition;
        ExprLineDriver::Outcome out = d.Evaluate(diff.condition);
        if (diff.ours < 0) {
            EXPECT_EQ(out.rc, -1) << diff.condition << ": " << diff.why;
        } else {
            ASSERT_EQ(out.rc, 0) << diff.condition;
            EXPECT_EQ(out.result, diff.ours == 1) << diff.condition << ": " << diff.why;
        }
    }
}

}  // namespace

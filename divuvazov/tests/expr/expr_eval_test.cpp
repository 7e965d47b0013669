// The arithmetic and grammar of "#if" expressions: precedence, C's unsigned
// rules on 64 bits, the cases that trap in C, the error messages, and the
// nesting bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "CaseName.h"
#include "ExprTestEval.h"
#include "LogCapture.h"

namespace {

// Unsigned results travel in the same signed 64-bit field, so these ends also stand for unsigned
// patterns: -1 / 2u is 18446744073709551615 / 2, which is exactly kMax.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The value is the 64-bit pattern read as signed, and isUnsigned tells how to take it. A row of -1
// with true therefore means 18446744073709551615.
struct ValueCase {
    const char* text;
    std::int64_t value;
    bool isUnsigned;
};

class ExprValueTest : public ::testing::TestWithParam<ValueCase> {};

// gtest accepts only letters, digits and underscores in a parameter name and refuses duplicates
// within a suite, so the raw expression cannot serve as the name.
std::string ValueCaseName(const ::testing::TestParamInfo<ValueCase>& info)
{
    return CaseName(info.param.text);
}

// Each case gets a fresh, empty table, which is why undefined_name counts as an unknown name worth
// 0.
TEST_P(ExprValueTest, ValueAndSignedness)
{
    const ValueCase& c = GetParam();
    IdentifyLogger table;
    // The captured lines outlive a single evaluation; without this, the check for no errors at the
    // end could see messages of earlier work.
    LogCapture::Clear();
    ExprOutcome out = EvaluateExprText(table, c.text);
    ASSERT_EQ(out.rc, 0) << c.text;
    EXPECT_EQ(out.number.value, c.value) << c.text;
    EXPECT_EQ(out.number.isUnsigned, c.isUnsigned) << c.text;
    // The truth of the condition follows the bits alone: -1 counts as true whether it is signed or
    // unsigned.
    EXPECT_EQ(out.result, c.value != 0) << c.text;
    // 34 is what the evaluator finds once the text is used up, the same number the messages for ""
    // and "1 +" report. A parse that stopped early with the right value would fail here.
    EXPECT_EQ(out.tokenAfter, 34u) << c.text;
    EXPECT_TRUE(LogCapture::Texts("ERROR").empty()) << c.text;
}

// Most rows give another value if two levels are swapped or grouped the other way. "1 == 1 & 2" is
// (1 == 1) & 2, so 1 & 2 = 0; "6 & 3 ^ 1" is 2 ^ 1 = 3; "1 | 6 ^ 4" is 1 | 2 = 3. Division
// truncates toward zero, so -7 / 2 is -3 and leaves the remainder -1.
const ValueCase kPrecedence[] = {
    {"1 + 2 * 3", 7, false},
    {"(1 + 2) * 3", 9, false},
    {"10 - 4 - 3", 3, false},
    {"100 / 10 / 5", 2, false},
    {"7 % 4 * 2", 6, false},
    {"1 << 2 + 1", 8, false},
    {"1 + 2 < 4", 1, false},
    {"3 < 2 == 0", 1, false},
    {"1 == 1 & 2", 0, false},
    {"6 & 3 ^ 1", 3, false},
    {"1 | 6 ^ 4", 3, false},
    {"1 | 2 && 0", 0, false},
    {"0 && 0 || 1", 1, false},
    {"1 || 0 ? 5 : 6", 5, false},
    {"0 ? 1 : 0 ? 2 : 3", 3, false},
    {"1 ? 0 ? 7 : 8 : 9", 8, false},
    {"1 ? 2, 3 : 4", 3, false},
    {"1, 2, 0", 0, false},
    {"(1, 5) + 1", 6, false},
    {"- - 3", 3, false},
    {"-~0", 1, false},
    {"!0 + 1", 2, false},
    {"~0 == -1", 1, false},
    {"+-+1", -1, false},
    {"2 * -3", -6, false},
    {"-7 / 2", -3, false},
    {"-7 % 2", -1, false},
    {"'a' + 1", 98, false},
    {"0x10 | 010", 24, false},
    {"undefined_name + 1", 1, false},
    {"undefined_name", 0, false},
};
INSTANTIATE_TEST_SUITE_P(Precedence, ExprValueTest, ::testing::ValuesIn(kPrecedence), ValueCaseName);

// Every operand is read, but a division by zero in an operand whose value
// is not used is worth 0 instead of an error, as with gcc.
const ValueCase kUnusedOperands[] = {
    {"0 && (1 / 0)", 0, false},
    {"1 || 2 / 0", 1, false},
    {"1 ? 1 : 1 % (2 - 2)", 1, false},
    {"0 ? 1 / 0 : 7", 7, false},
    {"0 && (1 ? 2 / 0 : 3)", 0, false},
    {"1 ? 0 : 0u / 0", 0, true},
    {"0 && 1 / 0 || 1", 1, false},
};
// An operand whose value is dropped still takes part in the type: "1 ? 0 : 0u / 0" is worth 0 but
// comes out unsigned because of its third operand.
INSTANTIATE_TEST_SUITE_P(UnusedOperands, ExprValueTest, ::testing::ValuesIn(kUnusedOperands), ValueCaseName);

// One unsigned operand makes arithmetic, bitwise operators and both results of "?:" unsigned: -1 %
// 10u is 18446744073709551615 % 10 = 5. Comparisons and logical operators compare by that rule but
// yield a signed 0 or 1. A shift takes its signedness from the left operand only, so "1 << 1u"
// stays signed, and a comma takes that of its right operand. A literal above the signed maximum is
// unsigned without a suffix.
const ValueCase kUnsigned[] = {
    {"-1 > 0u", 1, false},
    {"-1 > 0", 0, false},
    {"(1 ? -1 : 0u) > 0", 1, false},
    {"1 ? -1 : 0u", -1, true},
    {"0 ? 0u : -1", -1, true},
    {"-1 < 1u", 0, false},
    {"-1 / 2u", kMax, true},
    {"-1 % 10u", 5, true},
    {"0u - 1", -1, true},
    {"1u + -2 < 0", 0, false},
    {"-1u", -1, true},
    {"~0u", -1, true},
    {"!1u", 0, false},
    {"18446744073709551615 == -1", 1, false},
    {"18446744073709551615", -1, true},
    {"9223372036854775808 > 0", 1, false},
    {"1u << 63 >> 63", 1, true},
    {"1 << 1u", 2, false},
    {"-1 >> 1u", kMax, false},
    {"3u & 1", 1, true},
    {"1 ^ 1u", 0, true},
    {"0u | 0", 0, true},
    {"1u == 1", 1, false},
    {"1u && 1", 1, false},
    {"(0, 1u)", 1, true},
    {"(1u, 1)", 1, false},
};
INSTANTIATE_TEST_SUITE_P(UnsignedRules, ExprValueTest, ::testing::ValuesIn(kUnsigned), ValueCaseName);

// The cases on which C traps or leaves the result undefined, defined here.
const ValueCase kTraps[] = {
    {"9223372036854775807 + 1 < 0", 1, false},
    {"9223372036854775807 + 1", kMin, false},
    {"-9223372036854775807 - 1 == -(-9223372036854775807 - 1)", 1, false},
    {"-(-9223372036854775807 - 1)", kMin, false},
    {"(-9223372036854775807 - 1) / -1 < 0", 1, false},
    {"(-9223372036854775807 - 1) / -1", kMin, false},
    {"(-9223372036854775807 - 1) % -1", 0, false},
    {"5 % -1", 0, false},
    {"5 / -1", -5, false},
    {"(-9223372036854775807 - 1) * -1", kMin, false},
    {"9223372036854775807 * 2", -2, false},
    {"1 << 64", 1, false},
    {"1 << 65", 2, false},
    {"1 << -1", kMin, false},
    {"1 << 63", kMin, false},
    {"(-1 >> 63) == 1", 1, false},
    {"-1 >> 1", kMax, false},
    {"-1 >> 64", -1, false},
    {"-8 >> 1", static_cast<std::int64_t>(0x7ffffffffffffffcULL), false},
};
// Results wrap to 64 bits: the maximum times 2 leaves -2, and the minimum divided by -1 is the
// minimum again. Shift counts keep their low six bits, so 65 shifts by 1 and -1 shifts by 63. A
// right shift brings in zeros even for signed values, which turns -8 >> 1 into 0x7ffffffffffffffc.
INSTANTIATE_TEST_SUITE_P(Traps, ExprValueTest, ::testing::ValuesIn(kTraps), ValueCaseName);

struct ErrorCase {
    const char* text;
    const char* message;
    const char* function;
};

class ExprErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ExprErrorTest, FailsWithItsMessage)
{
    const ErrorCase& c = GetParam();
    IdentifyLogger table;
    LogCapture::Clear();
    ExprOutcome out = EvaluateExprText(table, c.text);
    EXPECT_EQ(out.rc, -1) << c.text;
    EXPECT_FALSE(out.result) << c.text;
    // The count of enclosing "!" has to be taken back on the error path too; "!(1 / 0)" and "!!!"
    // fail while it is raised.
    EXPECT_EQ(out.negations, 0) << c.text;
    const auto& lines = LogCapture::Lines();
    // An error is reported once, where it is found, and not again by the callers it passes
    // through. The assertion also guards the access to lines[0].
    ASSERT_EQ(lines.size(), 1u) << c.text;
    EXPECT_EQ(lines[0].level, "ERROR");
    EXPECT_EQ(lines[0].file, "ExprEvaluator");
    EXPECT_EQ(lines[0].function, c.function) << c.text;
    EXPECT_EQ(lines[0].text, c.message) << c.text;
}

// The number after "not" is the token found instead of an operand: 34 at the end of the text, 25
// for ")", 20 for "=" and 3 for "*". "1 ? 2 , 3 ; 4" fails only at ";", since the middle operand
// may hold a comma. In "(0 && 1) + 1 / 0" the unused operand ends with the parenthesis, so the
// later division is an error again.
const ErrorCase kErrors[] = {
    {"1 / 0", "divide by zero", "DivideTokenInArithmeticOperate"},
    {"1 % 0", "divide by zero", "ModeTokenInArithmeticOperate"},
    {"1 && 1 / 0", "divide by zero", "DivideTokenInArithmeticOperate"},
    {"0 || 2 / 0", "divide by zero", "DivideTokenInArithmeticOperate"},
    {"0 ? 1 : 1 % (2 - 2)", "divide by zero", "ModeTokenInArithmeticOperate"},
    {"(0 && 1) + 1 / 0", "divide by zero", "DivideTokenInArithmeticOperate"},
    {"!(1 / 0)", "divide by zero", "DivideTokenInArithmeticOperate"},
    {"1 / 0u", "divide by zero", "DivideTokenInArithmeticOperate"},
    {"(1 + 2", ") expected", "LparenTokenInUnaryOperate"},
    {"((1) 2)", ") expected", "LparenTokenInUnaryOperate"},
    {"1 ? 2", ": expected", "ConditionToken"},
    {"1 ? 2 , 3 ; 4", ": expected", "ConditionToken"},
    {"", "primary expression expected, not 34", "ExprEvaluatePrimaryStep"},
    {"1 +", "primary expression expected, not 34", "ExprEvaluatePrimaryStep"},
    {"* 1", "primary expression expected, not 3", "ExprEvaluatePrimaryStep"},
    {"()", "primary expression expected, not 25", "ExprEvaluatePrimaryStep"},
    {"1 + = 2", "primary expression expected, not 20", "ExprEvaluatePrimaryStep"},
    {"!!!", "primary expression expected, not 34", "ExprEvaluatePrimaryStep"},
    {"defined", "identifier expected after 'defined'", "ContextHandle"},
    {"defined 1", "identifier expected after 'defined'", "ContextHandle"},
    {"defined ( )", "identifier expected after 'defined'", "ContextHandle"},
    {"!defined(X", "')' expected", "CheckTokenRparent"},
    {"defined(X Y)", "')' expected", "CheckTokenRparent"},
};
INSTANTIATE_TEST_SUITE_P(Messages, ExprErrorTest, ::testing::ValuesIn(kErrors),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return CaseName(info.param.text); });

TEST(ExprEvaluatorTest, DefinedOnATextHandleIsZeroAndChecksItsSyntax)
{
    IdentifyLogger table;
    Divuvazov::IdentifyInfo entry;
    entry.typeMask = Divuvazov::IDENTIFY_DEFINED;
    entry.platformType = Divuvazov::PLATFORM_X86;
    // X is defined here on purpose: if the name were looked up, the sum below would be 2 and not
    // 0.
    table.AddIdentify("X", entry);
    ExprOutcome out = EvaluateExprText(table, "defined(X) + defined X", false);
    ASSERT_EQ(out.rc, 0);
    EXPECT_EQ(out.number.value, 0);
    LogCapture::Clear();
    out = EvaluateExprText(table, "defined(X", false);
    EXPECT_EQ(out.rc, -1);
    EXPECT_TRUE(LogCapture::Has("ERROR", "')' expected"));
    LogCapture::Clear();
    out = EvaluateExprText(table, "defined +", false);
    EXPECT_EQ(out.rc, -1);
    ASSERT_EQ(LogCapture::Lines().size(), 1u);
    // The default handle reports the same mistake from ContextHandle, as the error table shows;
    // the function name proves that the other branch ran.
    EXPECT_EQ(LogCapture::Lines()[0].function, "NotContextHandle");
}

// Trailing tokens are no error to the evaluator. It returns success with the first token it could
// not use, 25 for ")" and 30 for a number, and leaves it to the caller to accept or refuse it.
TEST(ExprEvaluatorTest, StopsAtTheFirstTokenAfterTheExpression)
{
    IdentifyLogger table;
    ExprOutcome out = EvaluateExprText(table, "1 + 2 ) 3");
    ASSERT_EQ(out.rc, 0);
    EXPECT_EQ(out.tokenAfter, 25u);
    EXPECT_EQ(out.number.value, 3);
    out = EvaluateExprText(table, "4 5");
    ASSERT_EQ(out.rc, 0);
    EXPECT_EQ(out.tokenAfter, 30u);
}

TEST(ExprEvaluatorTest, ReadFailureOfTheTokenizerFailsWithoutAMessage)
{
    IdentifyLogger table;
    // The counts move the failure through the leading tokens ! ( 1 + - 2 ) ? so that it strikes
    // inside the negation, the parentheses and the operators.
    for (std::size_t reads = 0; reads < 8; ++reads) {
        ExprTokenList tokens(&table, "!(1 + -2) ? !defined(A) : 3");
        tokens.FailAfter(reads);
        std::uint32_t bits = 0;
        bool result = false;
        // A new info for each round, filled by hand so that its counters can be read after the
        // failure. It keeps plain pointers to the table, bits and tokens, which must outlive the
        // evaluation.
        Divuvazov::ExprEvaluatorInfo info;
        info.identifyLogger = &table;
        info.platformType = &bits;
        info.tokenSource = &tokens;
        LogCapture::Clear();
        EXPECT_EQ(ExprEvaluator::EvaluateConstantExpression(info, result), -1) << reads;
        EXPECT_TRUE(LogCapture::Lines().empty()) << reads;
        EXPECT_EQ(info.negations, 0) << reads;
        // Every level entered must be left again on failure as well; a level left over would count
        // against the nesting bound.
        EXPECT_EQ(info.depth, 0u) << reads;
    }
}

std::string Repeat(const std::string& piece, std::size_t count)
{
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

// The text is made when the case runs: every test process registers every
// case, and these texts run to hundreds of kilobytes.
struct DepthCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything; kLimit
    // needs no capture because it has static storage.
    std::string (*text)();
    bool ok;
};

class ExprDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(ExprDepthTest, BoundedWithAnError)
{
    const DepthCase& c = GetParam();
    IdentifyLogger table;
    LogCapture::Clear();
    ExprOutcome out = EvaluateExprText(table, c.text());
    // Checked before the two outcomes part, because the count must return to 0 in both.
    EXPECT_EQ(out.negations, 0);
    if (c.ok) {
        EXPECT_EQ(out.rc, 0);
        EXPECT_TRUE(LogCapture::Lines().empty());
        return;
    }
    EXPECT_EQ(out.rc, -1);
    EXPECT_FALSE(out.result);
    ASSERT_EQ(LogCapture::Lines().size(), 1u);
    // The bound is spelled out here while the cases are built from kLimit, so a change to
    // MAX_NESTING_DEPTH concerns this text as well.
    EXPECT_EQ(LogCapture::Lines()[0].text, "expression nested too deeply (more than 4096 levels)");
}

const std::size_t kLimit = ExprEvaluator::MAX_NESTING_DEPTH;

// Parentheses, unary operators and "?:" operands each cost a level, and 4096 levels pass where
// 4097 fail. Binary operators cost none: "1+(" repeated 4096 times still fits, and LongFlatChain
// passes with 200000 operators. "1?1*(" costs two levels, one for the "?" and one for the
// parenthesis, hence kLimit / 2 repetitions. UnclosedParens must hit the bound before the missing
// ")" is noticed.
INSTANTIATE_TEST_SUITE_P(
    Nesting, ExprDepthTest,
    ::testing::Values(DepthCase{"ParensAtTheLimit",
                                [] { return Repeat("(", kLimit) + "1" + Repeat(")", kLimit); }, true},
                      DepthCase{"ParensOverTheLimit",
                                [] { return Repeat("(", kLimit + 1) + "1" + Repeat(")", kLimit + 1); }, false},
                      DepthCase{"ParensFarOver", [] { return Repeat("(", 200000) + "1" + Repeat(")", 200000); }, false},
                      DepthCase{"UnclosedParens", [] { return Repeat("(", 100000); }, false},
                      DepthCase{"NotsAtTheLimit", [] { return Repeat("!", kLimit) + "0"; }, true},
                      DepthCase{"NotsFarOver", [] { return Repeat("!", 100000) + "0"; }, false},
                      DepthCase{"MinusesFarOver", [] { return Repeat("- ", 100000) + "1"; }, false},
                      DepthCase{"MixedFarOver", [] { return Repeat("(1+-~(", 50000) + "1"; }, false},
                      DepthCase{"ConditionChainFarOver", [] { return Repeat("1?1:", 100000) + "1"; }, false},
                      DepthCase{"ConditionMiddleFarOver",
                                [] { return Repeat("1?", 100000) + "1" + Repeat(":1", 100000); }, false},
                      DepthCase{"OperandsAndParensAtTheLimit",
                                [] { return Repeat("1+(", kLimit) + "1" + Repeat(")", kLimit); }, true},
                      DepthCase{"ConditionMiddleAtTheLimit",
                                [] { return Repeat("1?1*(", kLimit / 2) + "1" + Repeat("):1", kLimit / 2); }, true},
                      DepthCase{"LongFlatChain", [] { return "1" + Repeat(" + 1 * 2", 100000); }, true}),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

TEST(ExprEvaluatorTest, NotCountIsBackAfterEveryEvaluation)
{
    IdentifyLogger table;
    // The first text fails under three open negations, the second after one "!" has closed and
    // others are still open, and the third succeeds.
    for (const char* text : {"!!!(1/0)", "!(!(1) + !defined(", "!!!1"}) {
        ExprOutcome out = EvaluateExprText(table, text);
        EXPECT_EQ(out.rc, std::string(text) == "!!!1" ? 0 : -1) << text;
        EXPECT_EQ(out.negations, 0) << text;
    }
}

TEST(ExprEvaluatorTest, MissingContextIsAnError)
{
    // No table, platform bits or token source is set; the evaluation must refuse this with one
    // message and not reach through the missing pointers.
    Divuvazov::ExprEvaluatorInfo info;
    bool result = false;
    LogCapture::Clear();
    EXPECT_EQ(ExprEvaluator::EvaluateConstantExpression(info, result), -1);
    EXPECT_EQ(LogCapture::Texts("ERROR").size(), 1u);
}

}  // namespace

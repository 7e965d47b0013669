// "#if" conditions read through the tokenizer: values after macro expansion,
// the platform bits of conditions, the macro-use records of "defined"
// operands, and function-like names without "(" on the line.
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "expr/ConditionPlatformBits.h"
#include "expr/ExprEvaluator.h"
#include "ExprLineDriver.h"
#include "LogCapture.h"

namespace {

using Divuvazov::PLATFORM_ARM;
using Divuvazov::PLATFORM_OTHERS;
using Divuvazov::PLATFORM_X86;

// The names and macros every case sees: __x86_64__ is a defined x86 name,
// __aarch64__ and __arm__ white-listed ARM names the source does not define,
// __powerpc__ an undefined name of the other platforms.
void Prepare(ExprLineDriver& d)
{
    ASSERT_TRUE(d.Define("__x86_64__ 1", PLATFORM_X86));
    d.Know("__aarch64__", PLATFORM_ARM);
    d.Know("__arm__", PLATFORM_ARM);
    d.Know("__powerpc__", PLATFORM_OTHERS);
    ASSERT_TRUE(d.Define("PLAIN 5"));
    ASSERT_TRUE(d.Define("EMPTY"));
    ASSERT_TRUE(d.Define("MYARCH __x86_64__"));
    ASSERT_TRUE(d.Define("DEEPARCH MYARCH"));
    ASSERT_TRUE(d.Define("ARMISH __aarch64__"));
    ASSERT_TRUE(d.Define("IS_ARM defined(__aarch64__)"));
    ASSERT_TRUE(d.Define("IS_PLAIN defined(PLAIN)"));
    ASSERT_TRUE(d.Define("F(x) ((x) + 1)"));
    ASSERT_TRUE(d.Define("G(a, b) a * b"));
    ASSERT_TRUE(d.Define("MINUS_ONE -1"));
    ASSERT_TRUE(d.Define("UMAX 0xffffffffffffffff"));
    ASSERT_TRUE(d.Define("SELF SELF"));
}

struct LineCase {
    const char* line;
    bool result;
    std::uint32_t platformType;
};

class ExprLineTest : public ::testing::TestWithParam<LineCase> {};

std::string LineCaseName(const ::testing::TestParamInfo<LineCase>& info)
{
    return CaseName(info.param.line);
}

TEST_P(ExprLineTest, ValueAndPlatformBits)
{
    const LineCase& c = GetParam();
    ExprLineDriver d;
    Prepare(d);
    LogCapture::Clear();
    ExprLineDriver::Outcome out = d.Evaluate(c.line);
    ASSERT_EQ(out.rc, 0) << c.line;
    EXPECT_EQ(out.result, c.result) << c.line;
    EXPECT_EQ(out.platformType, c.platformType) << c.line;
    EXPECT_EQ(out.tokenAfter, 34u) << c.line;
    EXPECT_EQ(out.negations, 0);
    EXPECT_TRUE(LogCapture::Texts("ERROR").empty()) << c.line;
}

const LineCase kValues[] = {
    {"PLAIN == 5", true, 0},
    {"PLAIN * 2 == 10 && EMPTY 1", true, 0},
    {"F(2) == 3", true, 0},
    {"G(2, 3) + 1 == 7", true, 0},
    {"G(1 + 1, 3) == 4", true, 0},
    {"MINUS_ONE < 0", true, 0},
    {"MINUS_ONE > 0u", true, 0},
    {"UMAX == -1", true, 0},
    {"UMAX > 0", true, 0},
    {"0x7fffffffffffffff + 1 < 0", true, 0},
    {"'a' == 97 && '\\n' == 10", true, 0},
    // A one-byte character constant is a signed char's value, as with gcc
    // on x86.
    {"'\\377' == -1", true, 0},
    {"'\\xff' < 0 && '\\x7f' > 0", true, 0},
    {"10'000 == 10000", true, 0},
    {"SELF", false, 0},
    {"not_a_macro", false, 0},
    {"not_a_macro + 1", true, 0},
    {"1 /* comment */ + 1 // rest", true, 0},
    {"(1 ? MINUS_ONE : 0u) > 0", true, 0},
};
INSTANTIATE_TEST_SUITE_P(Values, ExprLineTest, ::testing::ValuesIn(kValues), LineCaseName);

const LineCase kPlatform[] = {
    // defined, and the count of enclosing "!".
    {"defined(__aarch64__)", false, PLATFORM_ARM},
    {"defined __aarch64__", false, PLATFORM_ARM},
    {"!defined(__aarch64__)", true, PLATFORM_X86 | PLATFORM_OTHERS},
    {"!!defined(__aarch64__)", false, PLATFORM_ARM},
    {"!(!(!defined(__aarch64__)))", true, PLATFORM_X86 | PLATFORM_OTHERS},
    {"defined(__x86_64__)", true, PLATFORM_X86},
    {"!defined(__x86_64__)", false, PLATFORM_ARM | PLATFORM_OTHERS},
    {"!defined(PLAIN)", false, 0},
    {"defined(PLAIN) && !defined(EMPTY)", false, 0},
    {"!(defined(__x86_64__) && !defined(__arm__))", false, PLATFORM_ARM | PLATFORM_OTHERS},
    // Holds on all three platforms: not platform-specific.
    {"defined(__x86_64__) || defined(__aarch64__) || defined(__powerpc__)", true, 0},
    {"defined(__x86_64__) || defined(__aarch64__)", true, PLATFORM_X86 | PLATFORM_ARM},
    {"defined(__x86_64__) && defined(__aarch64__)", false, 0},
    {"!(defined(__x86_64__) || defined(__aarch64__))", false, PLATFORM_OTHERS},
    // A missing feature of a platform is no other platform.
    {"defined(__x86_64__) && !defined(__arm__)", true, PLATFORM_X86},
    {"!defined(__x86_64__) && !defined(__aarch64__)", false, PLATFORM_OTHERS},
    // A name without platform bits constrains none; constants decide.
    {"defined(PLAIN) && defined(__aarch64__)", false, PLATFORM_ARM},
    {"defined(PLAIN) || defined(__aarch64__)", true, 0},
    {"0 && defined(__aarch64__)", false, 0},
    {"1 || defined(__aarch64__)", true, 0},
    {"1 && defined(__aarch64__)", false, PLATFORM_ARM},
    {"0 || defined(__aarch64__)", false, PLATFORM_ARM},
    {"defined(__aarch64__) ? 1 : defined(__powerpc__)", false, PLATFORM_ARM | PLATFORM_OTHERS},
    {"(defined(__aarch64__) + 0) == 1", false, PLATFORM_ARM},
    {"1, defined(N)", false, 0},
    {"defined(not_a_macro)", false, 0},
    {"!defined(not_a_macro)", true, 0},
    // Names outside defined: the operand that a known name gives (its
    // value, or the number it expands to) carries the name's bits.
    {"__aarch64__", false, PLATFORM_ARM},
    {"!__aarch64__", true, PLATFORM_X86 | PLATFORM_OTHERS},
    {"__x86_64__ && !__arm__", true, PLATFORM_X86},
    // PLAIN is the constant 5: the condition always holds.
    {"__powerpc__ || PLAIN", true, 0},
    {"__powerpc__ && PLAIN", false, PLATFORM_OTHERS},
    {"!MYARCH", false, PLATFORM_ARM | PLATFORM_OTHERS},
    // Names that expand to white-listed names.
    {"MYARCH", true, PLATFORM_X86},
    {"DEEPARCH == 1", true, PLATFORM_X86},
    {"ARMISH", false, PLATFORM_ARM},
    {"IS_ARM", false, PLATFORM_ARM},
    // The operand of the defined that IS_ARM expands to is not expanded,
    // as with gcc: under "!" only the complemented bits count.
    {"!IS_ARM", true, PLATFORM_X86 | PLATFORM_OTHERS},
    // A defined macro as that operand stays a name: defined(PLAIN).
    {"IS_PLAIN", true, 0},
    // Whether a name is defined follows where its definitions are, not
    // what they expand to: defined for every platform here, these hold (or
    // fail) everywhere.
    {"defined(MYARCH)", true, 0},
    {"defined DEEPARCH", true, 0},
    {"!defined(MYARCH)", false, 0},
    {"defined(ARMISH)", true, 0},
    {"defined(ARMISH) && ARMISH", false, PLATFORM_ARM},
    {"defined(F)", true, 0},
    {"defined(SELF)", true, 0},
};
INSTANTIATE_TEST_SUITE_P(PlatformBits, ExprLineTest, ::testing::ValuesIn(kPlatform), LineCaseName);

// A function-like name without "(" on its line stands alone, worth 0; the
// next line is not taken as its arguments.
const LineCase kFunctionNames[] = {
    {"F", false, 0},
    {"F + 1", true, 0},
    {"F (1) == 2", true, 0},
    {"F /* c */ (1) == 2", true, 0},
    {"F\n(1)", false, 0},
    {"!F\n(5)", true, 0},
    {"F // c\n(1)", false, 0},
};
INSTANTIATE_TEST_SUITE_P(FunctionNames, ExprLineTest, ::testing::ValuesIn(kFunctionNames), LineCaseName);

TEST(ExprLineUseRecords, DefinedOperandsOfNamesDefinedEverywhereRecordNothing)
{
    ExprLineDriver d;
    Prepare(d);
    ExprLineDriver::Outcome out = d.Evaluate("defined(DEEPARCH) && defined(PLAIN) && DEEPARCH");
    ASSERT_EQ(out.rc, 0);
    EXPECT_TRUE(out.result);
    // DEEPARCH and PLAIN are defined on every platform; only DEEPARCH's
    // value, through MYARCH to __x86_64__, tells the platforms apart.
    EXPECT_EQ(out.platformType, PLATFORM_X86);
    EXPECT_TRUE(d.recorder.GetMacroUses().empty());
    // The being-expanded marks are gone again.
    std::uint32_t mask = 0;
    for (const char* name : {"DEEPARCH", "MYARCH", "__x86_64__"}) {
        ASSERT_TRUE(d.table.GetIdentifyTypeMask(name, mask));
        EXPECT_EQ(mask & Divuvazov::IDENTIFY_EXPANDING, 0u) << name;
    }
}

TEST(ExprLineUseRecords, NoRecordsInSystemHeaders)
{
    ExprLineDriver d;
    Prepare(d);
    ExprLineDriver::Outcome out = d.Evaluate("MYARCH && defined __x86_64__", true);
    ASSERT_EQ(out.rc, 0);
    EXPECT_EQ(out.platformType, PLATFORM_X86);
    EXPECT_TRUE(d.recorder.GetMacroUses().empty());
}

TEST(ExprLineUseRecords, IfdefBitsComeFromWhereTheNameIsDefined)
{
    ExprLineDriver d;
    Prepare(d);
    // As "#ifdef MYARCH" asks, with the tokenizer at the name.
    ExprLineDriver::Outcome out = d.Evaluate("1");
    ASSERT_EQ(out.rc, 0);
    Divuvazov::IdentifyInfo info;
    std::uint32_t bits = 0;
    FileInputBuffer file;
    ScannerHandle handle;
    Divuvazov::ScannerIO io;
    io.scannerHandle = &handle;
    TokenScanner scanner(&io);
    // Defined everywhere, whatever it expands to.
    ASSERT_EQ(ExprEvaluator::GetCondMacroExpandPlatformType(&scanner, &d.table, &d.recorder, info, "MYARCH", bits), 0);
    EXPECT_EQ(bits, 0u);
    ASSERT_EQ(
        ExprEvaluator::GetCondMacroExpandPlatformType(&scanner, &d.table, &d.recorder, info, "__aarch64__", bits), 0);
    EXPECT_EQ(bits, PLATFORM_ARM);
    ASSERT_EQ(ExprEvaluator::GetCondMacroExpandPlatformType(&scanner, &d.table, &d.recorder, info, "unknown", bits), 0);
    EXPECT_EQ(bits, 0u);
    EXPECT_TRUE(d.recorder.GetMacroUses().empty());
}

struct LineErrorCase {
    const char* line;
    const char* message;
};

class ExprLineErrorTest : public ::testing::TestWithParam<LineErrorCase> {};

TEST_P(ExprLineErrorTest, FailsWithItsMessage)
{
    const LineErrorCase& c = GetParam();
    ExprLineDriver d;
    Prepare(d);
    LogCapture::Clear();
    ExprLineDriver::Outcome out = d.Evaluate(c.line);
    EXPECT_EQ(out.rc, -1) << c.line;
    EXPECT_FALSE(out.result);
    EXPECT_TRUE(LogCapture::Has("ERROR", c.message)) << c.line;
    EXPECT_EQ(out.negations, 0);
    // A failed evaluation leaves no gatherer of bits on the table.
    EXPECT_EQ(d.table.GetLookupObserver(), nullptr);
    // A later evaluation classifies negated operands as before.
    LogCapture::Clear();
    out = d.Evaluate("!defined(__aarch64__)");
    ASSERT_EQ(out.rc, 0);
    EXPECT_EQ(out.platformType, PLATFORM_X86 | PLATFORM_OTHERS);
}

const LineErrorCase kLineErrors[] = {
    {"", "primary expression expected, not 34"},
    {"   // only a comment", "primary expression expected, not 34"},
    {"1.5", "primary expression expected, not 36"},
    {"\"str\"", "primary expression expected, not 36"},
    {"EMPTY", "primary expression expected, not 34"},
    {"!(__aarch64__ / 0)", "divide by zero"},
    {"!!(1 ? 2 ; 3)", ": expected"},
    {"!defined(__aarch64__", "')' expected"},
    {"!defined", "identifier expected after 'defined'"},
    {"!(1", ") expected"},
};
INSTANTIATE_TEST_SUITE_P(Messages, ExprLineErrorTest, ::testing::ValuesIn(kLineErrors),
                         [](const ::testing::TestParamInfo<LineErrorCase>& info) { return CaseName(info.param.line); });

TEST(ExprLineDepth, DeepNestingFailsWithAnError)
{
    ExprLineDriver d;
    Prepare(d);
    LogCapture::Clear();
    ExprLineDriver::Outcome out = d.Evaluate(std::string(100000, '(') + "1" + std::string(100000, ')'));
    EXPECT_EQ(out.rc, -1);
    EXPECT_TRUE(LogCapture::Has("ERROR", "expression nested too deeply (more than 4096 levels)"));
    // At the limit, with expansions at the innermost level: F's three
    // parentheses and the "-" make up the last four levels.
    const std::size_t limit = ExprEvaluator::MAX_NESTING_DEPTH;
    out = d.Evaluate(std::string(limit - 4, '(') + "-F(G(PLAIN, 2))" + std::string(limit - 4, ')') + " == -11");
    EXPECT_EQ(out.rc, 0);
    EXPECT_TRUE(out.result);
    std::string mixed;
    for (std::size_t i = 0; i < limit / 2; ++i) {
        mixed += "1*!(";
    }
    out = d.Evaluate(mixed + "MYARCH" + std::string(limit / 2, ')'));
    EXPECT_EQ(out.rc, 0);
    // Each "!" swaps where the value is 0; an even number of them leaves
    // MYARCH's own platforms.
    EXPECT_EQ(out.platformType, PLATFORM_X86);
    out = d.Evaluate(std::string(4001, '!') + "1");
    EXPECT_EQ(out.rc, 0);
    EXPECT_FALSE(out.result);
}

Divuvazov::IdentifyInfo Entry(std::uint32_t mask, std::uint32_t platform)
{
    Divuvazov::IdentifyInfo info;
    info.substitutionText = "1";
    info.typeMask = mask;
    info.platformType = platform;
    return info;
}

// What one lookup decides of the next operand on each platform (x86, ARM,
// other): "-" nothing (the host's expansion stands), "0" the value 0, "*"
// any value; inside or outside the operand of defined.
struct LookupBitsCase {
    const char* name;
    bool definedOperand;
    const char* expected;
};

std::string Decided(const ConditionPlatformBits::Pending& pending)
{
    std::string text;
    for (const auto& value : pending) {
        if (!value.has_value()) {
            text += "-";
        } else if (value->any) {
            text += "*";
        } else {
            for (int i = 0; i < value->count; ++i) {
                text += std::to_string(value->values[i]);
            }
        }
    }
    return text;
}

const LookupBitsCase kLookupBits[] = {
    {"ARM_MACRO", false, "0*0"},  // an ARM name the host defines: any value there, 0 elsewhere
    {"X86_NAME", false, "*00"},   // known, never defined: the same
    {"PLAIN", false, "---"},      // a macro of the source, the same everywhere
    {"MISSING", false, "---"},    // not in the table
    {"ARM_MACRO", true, "---"},   // operand of defined
    {"X86_NAME", true, "---"},
};

TEST(ConditionPlatformBits, OneLookupByItsPlace)
{
    for (const LookupBitsCase& c : kLookupBits) {
        SCOPED_TRACE(std::string(c.name) + (c.definedOperand ? " defined" : ""));
        IdentifyLogger table;
        table.AddIdentify("ARM_MACRO", Entry(Divuvazov::IDENTIFY_DEFINED, PLATFORM_ARM));
        table.AddIdentify("X86_NAME", Entry(0, PLATFORM_X86));
        table.AddIdentify("PLAIN", Entry(Divuvazov::IDENTIFY_DEFINED, 0));
        ConditionPlatformBits bits(table);
        bits.SetInDefinedOperand(c.definedOperand);
        Divuvazov::IdentifyInfo info;
        table.GetIdentify(c.name, info);
        EXPECT_EQ(Decided(bits.TakePending()), c.expected);
    }
}

TEST(ConditionPlatformBits, GatherOnlyWhileTheyLiveAndTheFirstNameDecides)
{
    IdentifyLogger table;
    table.AddIdentify("A", Entry(Divuvazov::IDENTIFY_DEFINED, PLATFORM_X86));
    table.AddIdentify("B", Entry(Divuvazov::IDENTIFY_DEFINED, PLATFORM_ARM));
    table.AddIdentify("C", Entry(Divuvazov::IDENTIFY_DEFINED, PLATFORM_OTHERS));
    Divuvazov::IdentifyInfo info;
    table.GetIdentify("C", info);  // before: counts for nobody
    {
        ConditionPlatformBits bits(table);
        EXPECT_EQ(Decided(bits.TakePending()), "---");
        table.GetIdentify("A", info);
        bits.SetInDefinedOperand(true);
        table.GetIdentify("C", info);  // "defined C" decides nothing
        bits.SetInDefinedOperand(false);
        table.GetIdentify("B", info);  // A came first
        EXPECT_EQ(Decided(bits.TakePending()), "*00");
        EXPECT_EQ(Decided(bits.TakePending()), "---");
    }
    EXPECT_EQ(table.GetLookupObserver(), nullptr);
    ConditionPlatformBits next(table);
    EXPECT_EQ(Decided(next.TakePending()), "---");
}

}  // namespace

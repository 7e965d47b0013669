/*
 * Definitions from outside the source: texts in the form of a compiler's
 * "-D" argument, back-quoted shell commands inside them, and the host
 * compiler's predefined macros (from a stand-in gcc), with the operators
 * that hosts test without listing them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "directives/CondMacroBlock.h"
#include "SchedHarness.h"

namespace {

// One definition text and what parsing it must leave behind. A row with an error is checked for
// its result and log message, and its name, params and mask are not read.
struct TextCase {
    const char* text;
    int result;
    const char* name;  // entered name, or nullptr
    std::vector<std::string> params;
    // In the rows below, an object-like macro has 0x009, a parameter list adds 0x004 (0x00D), and
    // a variable argument list adds 0x002 as well (0x00F).
    std::uint32_t mask;
    const char* error;
};

// A variadic parameter is listed without its dots: "rest..." gives "rest", and a bare "..." gives
// "__VA_ARGS__". G(x) without "=" is a valid function-like definition, while text directly after
// the list, as in F(a)b, is refused.
const TextCase TEXT_CASES[] = {
    {"ONE", 0, "ONE", {}, 0x009, nullptr},
    {"EMPTY=", 0, "EMPTY", {}, 0x009, nullptr},
    {"VAL=a + b", 0, "VAL", {}, 0x009, nullptr},
    {"VAL2=  spaced  ", 0, "VAL2", {}, 0x009, nullptr},
    {"F(a,b)=a+b", 0, "F", {"a", "b"}, 0x00D, nullptr},
    {"G(x)", 0, "G", {"x"}, 0x00D, nullptr},
    {"V(...)=__VA_ARGS__", 0, "V", {"__VA_ARGS__"}, 0x00F, nullptr},
    {"W(f, rest...)=rest", 0, "W", {"f", "rest"}, 0x00F, nullptr},
    {"3X=1", -1, nullptr, {}, 0, "Invalid definition for macro."},
    {"=1", -1, nullptr, {}, 0, "Invalid definition for macro."},
    {"X Y", -1, nullptr, {}, 0, "Invalid definition for macro."},
    {"F(a)b", -1, nullptr, {}, 0, "'=' expected after macro paramter list."},
    {"F(a,a)=1", -1, nullptr, {}, 0, "Multiple macro parameters named a."},
    {"F(1)=1", -1, nullptr, {}, 0, "Identifier expected for macro paramter."},
};

}  // namespace

TEST(DefineTexts, FormsOfADefinitionText)
{
    for (const TextCase& c : TEXT_CASES) {
        SchedHarness::PrepareProcess();
        // The log outlives a row, so it is emptied here; otherwise a message from an earlier row
        // could satisfy the check for this one. The scheduler is also new for each row, because
        // names such as F come back in later rows and must not meet an earlier definition.
        LogCapture::Clear();
        Divuvazov::HostCompilerAnswers answers;
    ScanningScheduler scheduler{DivuvazovConfig(), answers};
        ASSERT_EQ(scheduler.ParseCmdMacro(c.text), c.result) << c.text;
        if (c.error != nullptr) {
            EXPECT_TRUE(LogCapture::Has("ERROR", c.error)) << c.text;
            // A refused text has a null name, so the table lookup below must not be reached.
            continue;
        }
        Divuvazov::IdentifyInfo info;
        ASSERT_TRUE(scheduler.GetMacroTable().GetIdentify(c.name, info)) << c.text;
        EXPECT_EQ(info.typeMask, c.mask) << c.text;
        EXPECT_EQ(info.macroArgs, c.params) << c.text;
        // A definition from outside the source stands in no conditional block, so it carries no
        // platform bits.
        EXPECT_EQ(info.platformType, 0u);
    }
}

TEST(DefineTexts, EncodedReplacementsOfFunctionLikeTexts)
{
    SchedHarness::PrepareProcess();
    Divuvazov::HostCompilerAnswers answers;
    ScanningScheduler scheduler{DivuvazovConfig(), answers};
    ASSERT_EQ(scheduler.ParseCmdMacro("F(a,b)=a+b"), 0);
    ASSERT_EQ(scheduler.ParseCmdMacro("VAL2=  spaced  "), 0);
    std::string text;
    ASSERT_TRUE(scheduler.GetMacroTable().GetMacSubstitutionText("F", text));
    // A use of a parameter is stored as a byte 0 followed by the parameter's number, counted from
    // 1: "a+b" becomes 0, 1, '+', 0, 2. The length 5 is given because the literal starts with a
    // byte 0 and would otherwise make an empty string.
    EXPECT_EQ(text, std::string("\0\1+\0\2", 5));
    ASSERT_TRUE(scheduler.GetMacroTable().GetMacSubstitutionText("VAL2", text));
    // Blanks around the replacement are dropped, so "  spaced  " is stored as "spaced".
    EXPECT_EQ(text, "spaced");
}

TEST(DefineTexts, FirstDefinitionOfANameWins)
{
    SchedHarness::PrepareProcess();
    Divuvazov::HostCompilerAnswers answers;
    ScanningScheduler scheduler{DivuvazovConfig(), answers};
    // Set order: the bare name sorts before NAME=VALUE.
    for (const std::string& t : std::set<std::string>{"N=2", "N"}) {
        // "N" is entered first and gets the value 1. "N=2" then still returns 0, but leaves that
        // value in place, so a repeated name is no error.
        ASSERT_EQ(scheduler.ParseCmdMacro(t), 0);
    }
    std::string text;
    ASSERT_TRUE(scheduler.GetMacroTable().GetMacSubstitutionText("N", text));
    EXPECT_EQ(text, "1");
}

namespace {
// A text with back-quoted commands and the outcome of expanding it. A null entered means that the
// set must stay empty, and a null warning that nothing may be logged at that level.
struct CommandCase {
    const char* text;
    int result;
    const char* entered;  // the text put into the set
    const char* warning;
};
// Each command's standard output takes the place of its quotes, with line ends removed: printf
// writes "one" and "two" on two lines, which join to "onetwo". A command without output gives an
// empty value and a warning, but still result 0. An odd number of back quotes gives -1 and enters
// nothing, even when an earlier pair was complete, as in the last row.
const CommandCase COMMAND_CASES[] = {
    {"V=`echo hi`", 0, "V=hi", nullptr},
    {"V=`echo a`-`echo b`!", 0, "V=a-b!", nullptr},
    {"V=`printf 'one\\ntwo\\n'`", 0, "V=onetwo", nullptr},
    {"V=`cat`", 0, "V=", "popen content is null from cmd: cat, macro: V=`cat`."},
    {"V=`echo a 1>&2`", 0, "V=", "popen content is null from cmd: echo a 1>&2, macro: V=`echo a 1>&2`."},
    {"V=`true", -1, nullptr, "not complete pair of char '`' from macro: V=`true."},
    {"V=`echo a` `", -1, nullptr, "not complete pair of char '`' from macro: V=`echo a` `."},
};
}  // namespace

TEST(DefineTexts, BackQuotedCommands)
{
    for (const CommandCase& c : COMMAND_CASES) {
        // Rows without a warning demand that the log has none, so those of earlier rows must be
        // gone.
        LogCapture::Clear();
        std::set<std::string> texts;
        std::string text = c.text;
        // The second argument is the position of the first back quote; every row has one, so find
        // never returns npos here.
        EXPECT_EQ(ScanningScheduler::ProcessMacroCmdString(text, text.find('`'), texts), c.result) << c.text;
        if (c.entered != nullptr) {
            EXPECT_EQ(texts, std::set<std::string>{c.entered}) << c.text;
        } else {
            EXPECT_TRUE(texts.empty()) << c.text;
        }
        if (c.warning != nullptr) {
            EXPECT_TRUE(LogCapture::Has("WARNING", c.warning)) << c.text;
        } else {
            EXPECT_TRUE(LogCapture::Texts("WARNING").empty()) << c.text;
        }
    }
}

TEST(DefineHost, PredefinedMacrosOfTheHost)
{
    TempTree tree;
    SchedHarness::FakeHost host;
    // The listing mixes plain macros with an empty one, a value holding inner blanks, __has_
    // operators in macro form, and a name of more than 1100 characters.
    host.defines = {
        "#define __GNUC__ 12",
        "#define __EMPTY_HOST_MACRO ",
        "#define __SPACED  two  words",
        "#define __has_include(STR) __has_include__(STR)",
        "#define __has_include_next(STR) __has_include_next__(STR)",
        "#define __has_attribute(x) __has_attribute__(x)",
        "#define __LONG_" + std::string(1100, 'L') + " 1",
    };
    host.cppDefines = {"#define __GNUC__ 12", "#define __cplusplus 201703L", "#define __cpp_exceptions 199711L"};
    SchedHarness::InstallFakeGcc(tree, host);
    Divuvazov::HostCompilerAnswers answers;
    // The set holds whole texts, not names, so this entry and the host's "__GNUC__=12" are both
    // expected to remain. Choosing between them is left to the parsing of the texts, where the
    // first one entered stands.
    std::set<std::string> texts = {"__GNUC__=4"};
    ASSERT_EQ(ScanningScheduler::GetSysPreDefined(texts, false, answers), 0);
    std::set<std::string> expected = {
        "__GNUC__=4",
        "__GNUC__=12",
        // Listed without a value: defined empty, as the host defines it.
        "__EMPTY_HOST_MACRO=",
        "__SPACED=two  words",
    };
    for (const std::string& t : expected) {
        // Membership is checked instead of equality with the whole set, because the pieces of the
        // long line land in it too.
        EXPECT_EQ(texts.count(t), 1u) << t;
    }
    // The __has_ operators are the run's own (IdentifyLogger::AddHasOperators),
    // never macros of the listing.
    for (const std::string& t : texts) {
        EXPECT_NE(t.rfind("__has_", 0), 0u) << t;
    }
    // The fallback __cplusplus belongs to C++ sources; this query was made for C.
    EXPECT_EQ(texts.count("__cplusplus=199711L"), 0u);
    // A line longer than the reading buffer arrives in pieces.
    bool longPiece = false;
    for (const std::string& t : texts) {
        // Just the start of the name is compared, so the test does not depend on where the line is
        // cut.
        longPiece = longPiece || t.rfind("__LONG_L", 0) == 0;
    }
    EXPECT_TRUE(longPiece);

    // A C++ source has the host's C++-mode listing, its __cplusplus too.
    std::set<std::string> cpp;
    ASSERT_EQ(ScanningScheduler::GetSysPreDefined(cpp, true, answers), 0);
    // Equality of the whole set shows that no fallback "__cplusplus=199711L" is added beside the
    // listed 201703L.
    EXPECT_EQ(cpp, (std::set<std::string>{"__GNUC__=12", "__cplusplus=201703L", "__cpp_exceptions=199711L"}));

    // A C++ listing without __cplusplus still leaves C++ sources with one.
    host.cppDefines = {"#define __GNUC__ 12"};
    SchedHarness::InstallFakeGcc(tree, host);
    // The fake gcc was replaced after queries had been made, so kept answers are dropped and the
    // new listing is the one read.
    Divuvazov::HostQueryCache::Reset();
    std::set<std::string> bare;
    ASSERT_EQ(ScanningScheduler::GetSysPreDefined(bare, true, answers), 0);
    EXPECT_EQ(bare.count("__cplusplus=199711L"), 1u);
}

TEST(DefineHost, RunEntersHostAndCallerDefinitions)
{
    TempTree tree;
    SchedHarness::FakeHost host;
    // MINE is 2 here and 1 from the caller below; the output must show the caller's 1. The listing
    // has no __cplusplus, so the .cc source reads the fallback 199711L.
    host.defines = {"#define __GNUC__ 12", "#define HOSTONLY 5", "#define MINE 2", "#define __EMPTY "};
    SchedHarness::InstallFakeGcc(tree, host);
    DivuvazovConfig config;
    // The three __has_ operators in the first condition give 0, so "hasnot" is written. The second
    // condition asks whether such operators count as defined, and they do, although the host's
    // listing names none of them.
    const std::string source = tree.Write("src/a.cc",
                                          "int g = __GNUC__; int h = HOSTONLY; int m = MINE; int e = __EMPTY;\n"
                                          "long c = __cplusplus;\n"
                                          "#if __has_include(<x.h>) || __has_builtin(y) || __has_attribute(z)\n"
                                          "int has;\n#else\nint hasnot;\n#endif\n"
                                          "#if defined(__has_cpp_attribute) && defined __has_include_next\nint known;\n#endif\n"
                                          "const char* b = __BASE_FILE__;\n");
    config.SetSrcFileName(source);
    config.AddPreDefineMacro("MINE=1");
    SchedHarness::Run run = SchedHarness::RunConfig(config);
    ASSERT_TRUE(run.Ok()) << run.output;
    std::string text = SchedHarness::TextLines(run.output);
    // An empty macro vanishes from the text, which leaves "int e = ;" with its blank.
    EXPECT_NE(text.find("int g = 12; int h = 5; int m = 1; int e = ;"), std::string::npos) << text;
    EXPECT_NE(text.find("long c = 199711L;"), std::string::npos);
    EXPECT_NE(text.find("int hasnot;"), std::string::npos);
    EXPECT_EQ(text.find("int has;"), std::string::npos);
    EXPECT_NE(text.find("int known;"), std::string::npos);
    // __BASE_FILE__ names the source.
    EXPECT_NE(text.find("const char* b = \"" + source + "\";"), std::string::npos) << text;
}

TEST(DefineHost, InvalidCallerTextFailsTheRun)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    DivuvazovConfig config;
    config.SetSrcFileName(tree.Write("src/a.c", "int a;\n"));
    // A name may not start with a digit. The refusal must surface as a failed initialisation, not
    // as a macro that is silently dropped.
    config.AddPreDefineMacro("9bad");
    SchedHarness::Run run = SchedHarness::RunConfig(config);
    EXPECT_EQ(run.initResult, -1);
    EXPECT_TRUE(LogCapture::Has("ERROR", "Invalid definition for macro."));
}

TEST(DefinePlatform, DefinitionTakesThePlatformOfItsBlock)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    DivuvazovConfig config;
    config.SetSrcFileName(tree.Write("src/a.c",
                                     "#define OUTSIDE 1\n"
                                     "#ifdef __x86_64__\n#define INX 1\n#else\n#define INOTHER 1\n#endif\n"
                                     "#ifndef __aarch64__\n#define NOTARM 1\n#endif\n"));
    // This makes the "#ifdef __x86_64__" group the taken one. INOTHER is thus in the group not
    // taken, and its platforms are still expected below, so definitions there must be recorded as
    // well.
    config.AddPreDefineMacro("__x86_64__=1");
    // The callback ties both names to platforms in the scheduler's own table, which is what lets a
    // condition on them give platforms to the definitions inside its groups.
    SchedHarness::Run run = SchedHarness::RunConfig(config, true, [](ScanningScheduler& s) {
        s.GetMacroTable().AddMacroPlatformType("__x86_64__", Divuvazov::PLATFORM_X86);
        s.GetMacroTable().AddMacroPlatformType("__aarch64__", Divuvazov::PLATFORM_ARM);
    });
    ASSERT_TRUE(run.Ok());
    // Where each name is defined: the uses of a name report these.
    IdentifyLogger& table = run.scheduler->GetMacroTable();
    // The lambda refers to the table inside the scheduler that run holds, so run must outlive it.
    auto platforms = [&table](const char* name) {
        return table.GetPlatforms().UsePlatforms(name, table.PeekIdentify(name));
    };
    EXPECT_EQ(platforms("OUTSIDE"), 0u);
    EXPECT_EQ(platforms("INX"), Divuvazov::PLATFORM_X86);
    // An "#else" takes the complement: with x86 removed, ARM and OTHERS remain. "#ifndef
    // __aarch64__" works the same way for NOTARM, leaving x86 and OTHERS.
    EXPECT_EQ(platforms("INOTHER"), Divuvazov::PLATFORM_ARM | Divuvazov::PLATFORM_OTHERS);
    EXPECT_EQ(platforms("NOTARM"), Divuvazov::PLATFORM_X86 | Divuvazov::PLATFORM_OTHERS);
    // This name was defined by the caller outside any block, so its platform comes from the
    // registration in the callback.
    EXPECT_EQ(platforms("__x86_64__"), Divuvazov::PLATFORM_X86);
}

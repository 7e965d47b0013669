/*
 * One small source per directive of the scheduler's own table rows (define,
 * undef, line and line markers, pragma, error, warning, ident, unknown
 * directives): the run's result, the exact log lines, and the text that the
 * directive leaves in the ".i" file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SchedHarness.h"

namespace {

struct DirectiveCase {
    const char* name;
    const char* source;
    int result;                     // of the whole run
    const char* level;              // of the expected line, or nullptr
    const char* message;            // "%F" stands for the source path
    const char* outputHas;          // text the ".i" holds, or nullptr
    const char* outputLacks;        // text it must not hold, or nullptr
};

const DirectiveCase CASES[] = {
    {"DefineObject", "#define X 1 + 2\nint x = X;\n", 0, nullptr, nullptr, "int x = 1 + 2;", "define"},
    {"DefineFunction", "#define F(a, b) a * b\nint y = F(3, 4);\n", 0, nullptr, nullptr, "int y = 3 * 4;", nullptr},
    {"DefineBlankBeforeParen", "#define G (x)\nint g = G;\n", 0, nullptr, nullptr, "int g = (x);", nullptr},
    {"DefineTrailingComma", "#define T(a, ) a\nint t = T(5);\n", 0, nullptr, nullptr, "int t = 5;", nullptr},
    {"DefineNamedVariadic", "#define V(fmt, args...) f(fmt, args)\nV(1, 2, 3);\n", 0, nullptr, nullptr,
     "f(1, 2, 3);", nullptr},
    {"DefineEmptyList", "#define E() 7\nint e = E();\n", 0, nullptr, nullptr, "int e = 7;", nullptr},
    {"DefineNoName", "#define\n", -1, "ERROR", "Identifier expected following #define.", nullptr, nullptr},
    {"DefineNumberName", "#define 3 x\n", -1, "ERROR", "Identifier expected following #define.", nullptr, nullptr},
    {"DefineDuplicateParam", "#define F(a, a) a\n", -1, "ERROR", "Multiple macro parameters named a.", nullptr,
     nullptr},
    {"DefineMissingComma", "#define F(a b) a\n", -1, "ERROR", "')' expected to close macro parameter list.",
     nullptr, nullptr},
    {"DefineBadParam", "#define F(1) a\n", -1, "ERROR", "Identifier expected for macro paramter.", nullptr,
     nullptr},
    {"DefineEllipsisNotLast", "#define F(..., a) a\n", -1, "ERROR", "')' expected after ...", nullptr, nullptr},
    // A different body: the new definition holds, with a warning (as gcc).
    {"Redefinition", "#define X 1\n#define X 2\nint x = X;\n", 0, "WARNING",
     "Redefinition of macro X. In file(%F), line(2).", "int x = 2;", nullptr},
    {"RedefinitionAsFunction", "#define X 1\n#define X(a) a\nint x = X(3);\n", 0, "WARNING",
     "Redefinition of macro X. In file(%F), line(2).", "int x = 3;", nullptr},
    // A built-in may not be redefined outside a system header.
    {"RedefinitionOfBuiltin", "#define __FILE__ \"f\"\n", -1, "ERROR",
     "Redefinition of macro __FILE__. In file(%F), line(1).", nullptr, nullptr},
    {"RedefinitionOfHasOperator", "#define __has_include(x) 0\n", -1, "ERROR",
     "Redefinition of macro __has_include. In file(%F), line(1).", nullptr, nullptr},
    {"SameRedefinition", "#define X 1\n#define X 1\nint x = X;\n", 0, nullptr, nullptr, "int x = 1;", nullptr},
    {"Undef", "#define X 1\n#undef X\nint x = X;\n", 0, nullptr, nullptr, "int x = X;", "undef"},
    {"UndefNoName", "#undef\n", -1, "ERROR", "Identifier expected following #undef.", nullptr, nullptr},
    {"UndefExtra", "#undef X Y\n", -1, "ERROR", "End of line expected following #undef.", nullptr, nullptr},
    {"LineNumber", "#line 10\nint l = __LINE__;\n", 0, nullptr, nullptr, "int l = 10;", "#line"},
    {"LineNumberAndName", "#line 20 \"other.c\"\nconst char* f = __FILE__; int l = __LINE__;\n", 0, nullptr,
     nullptr, "const char* f = \"other.c\"; int l = 20;", nullptr},
    {"LineFromMacro", "#define N 40\n#line N\nint l = __LINE__;\n", 0, nullptr, nullptr, "int l = 40;", nullptr},
    {"LineWithoutNumber", "#line\nint a;\n", 0, nullptr, nullptr, "int a;", nullptr},
    {"LineBadToken", "#line x\n", -1, "ERROR", "\"x\" after #line is not a positive integer", nullptr, nullptr},
    {"LineTwoNames", "#line 5 \"a.c\" \"b.c\"\n", -1, "ERROR", "End of line expected after linemarker.", nullptr,
     nullptr},
    {"LineMarker", "# 33 \"foo.c\" 2\nint l = __LINE__; const char* f = __FILE__;\n", 0, nullptr, nullptr,
     "int l = 33; const char* f = \"foo.c\";", nullptr},
    {"LineMarkerExtra", "# 33 \"foo.c\" x\n", -1, "ERROR", "End of line expected after linemarker.", nullptr,
     nullptr},
    // A GCC pragma that gcc's preprocessor does not act on stays; those it
    // acts on have their own tests (pragma_gcc_test.cpp).
    {"PragmaOther", "#pragma GCC diagnostic push\nint a;\n", 0, nullptr, nullptr, "#pragma GCC diagnostic push",
     nullptr},
    {"PragmaPlain", "#pragma pack(1)\n", 0, nullptr, nullptr, "#pragma pack(1)", nullptr},
    {"PragmaOnceExtra", "#pragma once x\n", -1, "ERROR", "End of line expected following #pragma once.", nullptr,
     nullptr},
    {"PragmaOnce", "#pragma once\nint a;\n", 0, nullptr, nullptr, "int a;", "once"},
    // In the main file gcc ignores it with a warning; text after it is
    // passed over with a warning, as gcc does.
    {"PragmaSystemHeader", "#pragma GCC system_header\nint a;\n", 0, "WARNING",
     "#pragma system_header ignored outside include file. In file(%F), line(1).", "int a;", "system_header"},
    {"PragmaSystemHeaderExtra", "#pragma GCC system_header x\nint a;\n", 0, "WARNING",
     "extra tokens at end of #pragma GCC system_header. In file(%F), line(1).", "int a;", "system_header"},
    {"PragmaGccAlone", "#pragma GCC\n", -1, nullptr, nullptr, nullptr, nullptr},
    // The line is blanked, and the next one stays whole.
    {"Error", "#error this is bad\nint after;\n", 0, "WARNING", "Error: this is bad.", "\nint after;", "#error"},
    {"Warning", "#warning take care\nint after;\n", 0, "WARNING", "Warning: take care.", "int after;", "take care"},
    {"Ident", "#ident \"v1\"\nint after;\n", 0, nullptr, nullptr, "#ident \"v1\"", nullptr},
    {"Unknown", "#assert x\n", -1, "ERROR", "Unrecognized preprocessing directive #assert.", nullptr, nullptr},
    {"UnknownInFalseGroup", "#if 0\n#assert x\n#endif\nint a;\n", 0, nullptr, nullptr, "int a;", "assert"},
    {"NullDirective", "#\nint a;\n", 0, nullptr, nullptr, "int a;", nullptr},
    {"DirectiveWithoutNewline", "int a;\n#define Z 9", 0, nullptr, nullptr, "int a;", nullptr},
};

class SchedDirective : public ::testing::TestWithParam<DirectiveCase> {};

std::string AllLines()
{
    std::string all;
    for (const CapturedLine& line : LogCapture::Lines()) {
        all += line.level + " " + line.file + ": " + line.text + "\n";
    }
    return all;
}

std::string Expand(const char* text, const std::string& path)
{
    std::string s = text;
    std::size_t pos = s.find("%F");
    if (pos != std::string::npos) {
        s.replace(pos, 2, path);
    }
    return s;
}

}  // namespace

TEST_P(SchedDirective, ResultLogAndOutput)
{
    const DirectiveCase& c = GetParam();
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    std::string source = tree.Write("src/case.c", c.source);
    SchedHarness::Run run = SchedHarness::RunSource(source);
    EXPECT_EQ(run.Result(), c.result);
    if (c.message != nullptr) {
        EXPECT_TRUE(LogCapture::Has(c.level, Expand(c.message, source)))
            << "missing " << c.level << " line: " << Expand(c.message, source) << "\n" << AllLines();
    }
    if (c.result == 0) {
        EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
    }
    if (c.outputHas != nullptr) {
        EXPECT_NE(run.output.find(c.outputHas), std::string::npos) << run.output;
    }
    if (c.outputLacks != nullptr) {
        EXPECT_EQ(run.output.find(c.outputLacks), std::string::npos) << run.output;
    }
    for (const CapturedLine& line : LogCapture::Lines()) {
        if (c.message != nullptr && line.text == Expand(c.message, source)) {
            EXPECT_EQ(line.file, "ScanningScheduler");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Directives, SchedDirective, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<DirectiveCase>& info) { return info.param.name; });

// A run's frame: the lines it logs and the files it leaves.
TEST(SchedRun, EmptySourceGivesFirstMarkerOnly)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    std::string source = tree.Write("src/empty.c", "");
    SchedHarness::Run run = SchedHarness::RunSource(source);
    ASSERT_TRUE(run.Ok());
    EXPECT_EQ(run.output.rfind("# 1 " + source + " 1\n", 0), 0u) << run.output;
    EXPECT_EQ(SchedHarness::TextLines(run.output), "");
    EXPECT_TRUE(LogCapture::Has("INFO", "Preprocess file: " + source + "."));
    EXPECT_TRUE(LogCapture::Has("INFO", "json:" + tree.Path("src/empty.json")));
    EXPECT_NE(ReadWholeFile(tree.Path("src/empty.json")), "<missing>");
}

TEST(SchedRun, EmptyAndMissingSourcesFailInit)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    SchedHarness::PrepareProcess();
    LogCapture::Clear();
    Divuvazov::HostCompilerAnswers answers;
    ScanningScheduler empty{DivuvazovConfig(), answers};
    std::string none;
    EXPECT_EQ(empty.InitScheduler(none), -1);
    EXPECT_TRUE(LogCapture::Has("INFO", "Preprocess file is empty!"));

    DivuvazovConfig config;
    config.SetSrcFileName(tree.Path("src/missing.c"));
    SchedHarness::Run run = SchedHarness::RunConfig(config);
    EXPECT_EQ(run.initResult, -1);
    EXPECT_TRUE(LogCapture::Has("INFO", "Preprocess file: " + tree.Path("src/missing.c") + "."));
    EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
}

TEST(SchedRun, UnopenableOutputFailsInit)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    DivuvazovConfig config;
    config.SetSrcFileName(tree.Write("src/a.c", "int a;\n"));
    config.SetOutputPath(tree.Path("no/such/folder"));
    SchedHarness::Run run = SchedHarness::RunConfig(config);
    EXPECT_EQ(run.initResult, -1);
}

TEST(SchedRun, OutputFolderAndNamesAreUsed)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    DivuvazovConfig config;
    config.SetSrcFileName(tree.Write("src/a.b.c", "int a;\n"));
    config.SetOutputPath(tree.MakeDir("out") + "/");
    config.SetOutputFileName("x.txt");
    SchedHarness::Run run = SchedHarness::RunConfig(config);
    ASSERT_TRUE(run.Ok());
    EXPECT_NE(ReadWholeFile(tree.Path("out/x.txt")).find("int a;"), std::string::npos);
    EXPECT_NE(ReadWholeFile(tree.Path("out/a.b.json")), "<missing>");
}

// Text lines keep their line numbers in the output: directives become empty
// lines or are covered by the markers.
TEST(SchedRun, TextAfterDirectivesKeepsItsLine)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    std::string source = tree.Write("src/lines.c",
                                    "#define A 1\n#warning w\n#pragma once\n#undef A\nint line5;\n"
                                    "#error e\nint line7 = __LINE__;\n");
    SchedHarness::Run run = SchedHarness::RunSource(source);
    ASSERT_TRUE(run.Ok());
    EXPECT_NE(run.output.find("int line7 = 7;"), std::string::npos) << run.output;
}

// In the gcc format the markers follow what line directives and line
// markers set; otherwise they keep the file's own names and lines.
TEST(SchedRun, LineMarkersFollowLineDirectivesInGccFormat)
{
    for (bool gcc : {true, false}) {
        TempTree tree;
        SchedHarness::InstallFakeGcc(tree, {});
        DivuvazovConfig config;
        std::string source = tree.Write("src/m.c", "int a;\n# 33 \"foo.c\" 2\nint b;\n\n\n\n\nint c;\n");
        config.SetSrcFileName(source);
        config.SetGccFormat(gcc);
        SchedHarness::Run run = SchedHarness::RunConfig(config);
        ASSERT_TRUE(run.Ok());
        EXPECT_EQ(run.output.find("foo.c") != std::string::npos &&
                      run.output.find("# 38 foo.c") != std::string::npos,
                  gcc)
            << run.output;
        EXPECT_NE(run.output.find("int c;"), std::string::npos);
    }
}

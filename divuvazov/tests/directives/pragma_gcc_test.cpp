/*
 * The GCC pragmas that the scheduler acts on as gcc's preprocessor does:
 * poison (a later use of the name in the source fails the run, a use that a
 * macro defined before brings in does not), warning and error (a message
 * with the text; error fails the run), dependency (a warning when the named
 * file is newer) and system_header (the rest of a header, and what it
 * includes, are a system header: line markers with flag 3, no macro-use
 * records). Each line is blanked; the run's result, the exact log line and
 * the ".i" text are checked.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "SchedHarness.h"

namespace {

struct PragmaCase {
    const char* name;
    const char* source;
    int result;               // of the whole run
    const char* level;        // of the expected line, or nullptr
    const char* message;      // "%F" stands for the source path
    const char* outputHas;    // text the ".i" holds, or nullptr
    const char* outputLacks;  // text it must not hold, or nullptr
};

const PragmaCase CASES[] = {
    {"PoisonBlanksItsLine", "#pragma GCC poison bad worse\nint a;\n", 0, nullptr, nullptr, "int a;", "poison"},
    {"PoisonedNameUsed", "#pragma GCC poison bad\nint bad;\n", -1, "ERROR",
     "attempt to use poisoned \"bad\". In file(%F), line(2).", nullptr, nullptr},
    {"PoisonedNameInIfdef", "#pragma GCC poison bad\n#ifdef bad\n#endif\n", -1, "ERROR",
     "attempt to use poisoned \"bad\". In file(%F), line(2).", nullptr, nullptr},
    {"PoisonedNameInDefined", "#pragma GCC poison bad\n#if defined(bad)\n#endif\n", -1, "ERROR",
     "attempt to use poisoned \"bad\". In file(%F), line(2).", nullptr, nullptr},
    {"PoisonedNameDefined", "#pragma GCC poison bad\n#define bad 1\n", -1, "ERROR",
     "attempt to use poisoned \"bad\". In file(%F), line(2).", nullptr, nullptr},
    {"PoisonedNameInDefinition", "#pragma GCC poison bad\n#define USE bad\n", -1, "ERROR",
     "attempt to use poisoned \"bad\". In file(%F), line(2).", nullptr, nullptr},
    {"PoisonedNameInArgument", "#define S(x) #x\n#pragma GCC poison bad\nconst char* s = S(bad);\n", -1, "ERROR",
     "attempt to use poisoned \"bad\". In file(%F), line(3).", nullptr, nullptr},
    // Brought in by a macro defined before the pragma: no use of its own.
    {"PoisonedNameFromEarlierMacro", "#define OLD() bad()\n#pragma GCC poison bad\nint a = OLD();\n", 0, nullptr,
     nullptr, "int a = bad();", nullptr},
    {"PoisonedNameInFalseGroup", "#pragma GCC poison bad\n#if 0\nbad\n#endif\nint a;\n", 0, nullptr, nullptr,
     "int a;", "bad"},
    {"PoisonedNameInStringAndComment", "#pragma GCC poison bad\nconst char* s = \"bad\"; // bad\n", 0, nullptr,
     nullptr, "\"bad\";", nullptr},
    {"PoisonTwice", "#pragma GCC poison bad\n#pragma GCC poison bad\nint a;\n", 0, nullptr, nullptr, "int a;",
     nullptr},
    {"PoisonExistingMacro", "#define bad 1\n#pragma GCC poison bad\nint a;\n", 0, "WARNING",
     "poisoning existing macro \"bad\". In file(%F), line(2).", "int a;", nullptr},
    {"PoisonNotAName", "#pragma GCC poison bad 12\n", -1, "ERROR",
     "invalid #pragma GCC poison directive. In file(%F), line(1).", nullptr, nullptr},
    {"PoisonThroughOperator", "_Pragma(\"GCC poison bad\") int a;\nint bad;\n", -1, "ERROR",
     "attempt to use poisoned \"bad\". In file(%F), line(2).", nullptr, nullptr},
    // The pragma's names are read as written.
    {"PoisonNamesNotExpanded", "#define NAME other\n#pragma GCC poison NAME\nint other;\n", 0, "WARNING",
     "poisoning existing macro \"NAME\". In file(%F), line(2).", "int other;", nullptr},
    {"PoisonFromAMacroIsNoPragmaOfGcc", "#define P GCC poison bad\n#pragma P\nint bad;\n", 0, nullptr, nullptr,
     "#pragma P", nullptr},

    {"Warning", "#pragma GCC warning \"take\\tcare\" and more\nint after;\n", 0, "WARNING",
     "Warning: take\tcare. In file(%F), line(1).", "int after;", "take"},
    {"WarningThroughOperator", "_Pragma(\"GCC warning \\\"w\\\"\") int after;\n", 0, "WARNING",
     "Warning: w. In file(%F), line(1).", "int after;", "warning"},
    {"WarningWithoutString", "#pragma GCC warning take care\n", -1, "ERROR",
     "invalid \"#pragma GCC warning\" directive. In file(%F), line(1).", nullptr, nullptr},
    {"WarningWideString", "#pragma GCC warning L\"x\"\n", -1, "ERROR",
     "invalid \"#pragma GCC warning\" directive. In file(%F), line(1).", nullptr, nullptr},
    {"Error", "#pragma GCC error \"stop here\"\nint after;\n", -1, "ERROR",
     "Error: stop here. In file(%F), line(1).", nullptr, nullptr},
    {"ErrorWithoutString", "#pragma GCC error\n", -1, "ERROR",
     "invalid \"#pragma GCC error\" directive. In file(%F), line(1).", nullptr, nullptr},

    {"DependencyMissing", "#pragma GCC dependency \"nowhere.h\"\n", -1, "ERROR",
     "#pragma GCC dependency: nowhere.h: No such file or directory. In file(%F), line(1).", nullptr, nullptr},

    {"OtherGccPragmaStays", "#pragma GCC visibility push(default)\n", 0, nullptr, nullptr,
     "#pragma GCC visibility push(default)", nullptr},
};

class PragmaGcc : public ::testing::TestWithParam<PragmaCase> {};

std::string AllLines()
{
    std::string all;
    for (const CapturedLine& line : LogCapture::Lines()) {
        all += line.level + ": " + line.text + "\n";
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

void SetModificationTime(const std::string& path, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

}  // namespace

TEST_P(PragmaGcc, ResultLogAndOutput)
{
    const PragmaCase& c = GetParam();
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    std::string source = tree.Write("src/case.c", c.source);
    SchedHarness::Run run = SchedHarness::RunSource(source);
    EXPECT_EQ(run.Result(), c.result) << AllLines();
    if (c.message != nullptr) {
        EXPECT_TRUE(LogCapture::Has(c.level, Expand(c.message, source)))
            << "missing " << c.level << " line: " << Expand(c.message, source) << "\n" << AllLines();
    }
    if (c.result == 0) {
        EXPECT_TRUE(LogCapture::Texts("ERROR").empty()) << AllLines();
    }
    if (c.outputHas != nullptr) {
        EXPECT_NE(run.output.find(c.outputHas), std::string::npos) << run.output;
    }
    if (c.outputLacks != nullptr) {
        EXPECT_EQ(run.output.find(c.outputLacks), std::string::npos) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Pragmas, PragmaGcc, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<PragmaCase>& info) { return info.param.name; });

// The named file is searched as an include line of the current file would
// search it, quoted or in angle brackets, and only a newer one warns, with
// the text after the name; it is neither read nor listed as included.
TEST(PragmaGccDependency, WarnsWhenTheFileIsNewer)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    const std::string source = tree.Write("src/case.c",
                                          "#pragma GCC dependency \"gen.h\" run make again\n"
                                          "#pragma GCC dependency <lib.h>\n"
                                          "int after;\n");
    const std::string generated = tree.Write("src/gen.h", "int gen;\n");
    const std::string library = tree.Write("inc/lib.h", "int lib;\n");
    SetModificationTime(source, 2000000000);
    SetModificationTime(generated, 2000000100);
    SetModificationTime(library, 2000000000);
    SchedHarness::Run run = SchedHarness::RunSource(source, {tree.Path("inc")});
    ASSERT_TRUE(run.Ok()) << AllLines();
    EXPECT_EQ(SchedHarness::TextLines(run.output), "int after;\n");
    EXPECT_EQ(LogCapture::Texts("WARNING"),
              std::vector<std::string>{"current file is older than gen.h: run make again. In file(" + source +
                                       "), line(1)."});
    const nlohmann::json result = nlohmann::json::parse(ReadWholeFile(tree.Path("src/case.json")));
    EXPECT_EQ(result["includeFileList"].dump(), "[]");
}

// In a header, the pragma makes the rest of it (and what it includes) a
// system header: the line markers say so with flag 3, and uses of
// architecture macros there are not recorded, as in any system header.
TEST(PragmaGccSystemHeader, MakesTheRestOfAHeaderASystemHeader)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    tree.Write("src/wrap.h",
               "int before = ARCH_X;\n"
               "#pragma GCC system_header\n"
               "int after = ARCH_X;\n"
               "#include \"inner.h\"\n"
               "int last = ARCH_X;\n");
    tree.Write("src/inner.h", "int inner = ARCH_X;\n");
    // ARCH_X is defined off arm only: its uses tell platforms apart.
    const std::string source = tree.Write(
        "src/case.c", "#ifndef __aarch64__\n#define ARCH_X 1\n#endif\n#include \"wrap.h\"\nint main_use = ARCH_X;\n");
    DivuvazovConfig config;
    config.SetSrcFileName(source);
    config.SetGccFormat(true);
    SchedHarness::Run run = SchedHarness::RunConfig(config, false, [](ScanningScheduler& scheduler) {
        scheduler.GetMacroTable().AddMacroPlatformType("__aarch64__", Divuvazov::PLATFORM_ARM);
    });
    ASSERT_TRUE(run.Ok()) << AllLines();
    const std::string wrap = tree.Path("src/wrap.h");
    const std::string inner = tree.Path("src/inner.h");
    EXPECT_NE(run.output.find("int before = 1;\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("# 3 " + wrap + " 3\nint after = 1;\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("# 1 " + inner + " 1 3\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("# 5 " + wrap + " 2 3\nint last = 1;\n"), std::string::npos) << run.output;

    const nlohmann::json result = nlohmann::json::parse(ReadWholeFile(tree.Path("src/case.json")));
    std::string uses;
    for (const nlohmann::json& use : result["usedMacroList"]) {
        uses += use["fileName"].get<std::string>() + ":" + std::to_string(use["macroLine"].get<int>()) + " ";
    }
    EXPECT_EQ(uses, wrap + ":1 " + source + ":5 ");
}

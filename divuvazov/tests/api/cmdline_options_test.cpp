// The command-line options: every short and long option, the legal source
// extensions with their message, and the parse failures.
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/CmdArgsParser.h"
#include "LogCapture.h"
#include "TempTree.h"

namespace {

// Hands argument lists straight to CmdArgsParser::ParseCmdLine and checks its return value, what
// the getters give afterwards and the warnings that LogCapture holds. Parse turns a list into an
// argv with a program name in front; each case uses a fresh parser, so no option carries over.
// ILLEGAL is the whole text expected for a refused source name. The last test moves the working
// folder of the process and puts it back before it asserts on the results.
const char* const ILLEGAL =
    "The input file type is incorrect, please re-enter!\r\n"
    "The legal input format is: -f filePath/fileName\r\n"
    "And the legal file type is just like: .c, .cpp, .cxx, .h, .hpp";

// argv points into this function's own copy of the strings, which is gone when it returns. The
// parser must therefore hold copies of what its getters give later.
bool Parse(std::vector<std::string> args, CmdArgsParser& parser)
{
    args.insert(args.begin(), "divuvazov");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return CmdArgsParser::ParseCmdLine(static_cast<int>(args.size()), argv.data(), parser);
}

}  // namespace

TEST(CmdArgsParserTest, EveryOption)
{
    TempTree tree;
    const std::string inc = tree.MakeDir("inc");
    const std::string sys = tree.MakeDir("sys");
    const std::string src = tree.Write("a.c", "");
    struct Case {
        std::vector<std::string> args;
        std::function<void(const CmdArgsParser&)> check;
    };
    // A repeated -c keeps the last value, so z.json followed by w.json gives w.json, while -D and
    // --dep gather into sets, where a second B=2 adds nothing. Words that are no option, such as
    // loose, are passed over.
    const std::vector<Case> cases = {
        {{"-c", "x.json"}, [](const CmdArgsParser& p) { EXPECT_EQ(p.GetLogCfgFileName(), "x.json"); }},
        {{"--logconfig", "y.json"}, [](const CmdArgsParser& p) { EXPECT_EQ(p.GetLogCfgFileName(), "y.json"); }},
        {{"--logconfig=z.json", "-c", "w.json"},
         [](const CmdArgsParser& p) { EXPECT_EQ(p.GetLogCfgFileName(), "w.json"); }},
        {{"-g"}, [](const CmdArgsParser& p) { EXPECT_TRUE(p.GetPreConfig().GetGccFormat()); }},
        {{"--gcc"}, [](const CmdArgsParser& p) { EXPECT_TRUE(p.GetPreConfig().GetGccFormat()); }},
        {{}, [](const CmdArgsParser& p) { EXPECT_FALSE(p.GetPreConfig().GetGccFormat()); }},
        {{"-f", src}, [&](const CmdArgsParser& p) { EXPECT_EQ(p.GetSourceFilePath(), src); }},
        {{"-f", "/no/such/b.cpp"}, [](const CmdArgsParser& p) { EXPECT_EQ(p.GetSourceFilePath(), "/no/such/b.cpp"); }},
        {{"-D", "B=2", "-DA", "-D", "B=2"},
         [](const CmdArgsParser& p) { EXPECT_EQ(p.GetMacroParam(), (std::set<std::string>{"A", "B=2"})); }},
        {{"-I", inc, "-I", "/no/such/folder", "-I", tree.Root() + "/sys/../inc"},
         [&](const CmdArgsParser& p) {
             // The missing folder is dropped and sys/../inc is resolved to inc. A folder given
             // twice stays twice.
             EXPECT_EQ(p.GetPreConfig().GetProjIncludePaths(), (std::vector<std::string>{inc, inc}));
             EXPECT_TRUE(p.GetIncludeFilePath().empty());
         }},
        {{"--isystem", sys, "--isystem=/no/such/folder"},
         [&](const CmdArgsParser& p) {
             EXPECT_EQ(p.GetPreConfig().GetSysIncludePaths(), std::vector<std::string>{sys});
             EXPECT_TRUE(p.GetSystemIncludeFilePath().empty());
         }},
        {{"-o", "x.i"}, [](const CmdArgsParser& p) { EXPECT_EQ(p.GetOutputFile(), "x.i"); }},
        {{"-v", "--stdout"},
         [](const CmdArgsParser& p) {
             EXPECT_FALSE(p.GetVerbose());
             EXPECT_FALSE(p.GetStdout());
         }},
        {{"--dep", "a.d", "--dep", "b.d"},
         [](const CmdArgsParser& p) { EXPECT_EQ(p.GetDepFilename(), (std::set<std::string>{"a.d", "b.d"})); }},
        {{"loose", "-g", "words"}, [](const CmdArgsParser& p) { EXPECT_TRUE(p.GetPreConfig().GetGccFormat()); }},
    };
    for (const Case& c : cases) {
        CmdArgsParser parser;
        ASSERT_TRUE(Parse(c.args, parser)) << testing::PrintToString(c.args);
        c.check(parser);
    }
}

TEST(CmdArgsParserTest, ParseFailures)
{
    // Three causes of failure: an unknown option, an option at the end of the list without its
    // argument, and a source name with a refused extension, here after a valid -g.
    const std::vector<std::vector<std::string>> cases = {
        {"-d", "x"},         // only the long form exists
        {"-s"},              // ditto
        {"-i", "/usr"},      // ditto
        {"--bogus"},
        {"-f"},              // missing argument
        {"-c"},
        {"--logconfig"},
        {"--dep"},
        {"-g", "-f", "a.txt"},
    };
    for (const auto& args : cases) {
        CmdArgsParser parser;
        EXPECT_FALSE(Parse(args, parser)) << testing::PrintToString(args);
    }
}

TEST(CmdArgsParserTest, LegalSourceExtensions)
{
    struct Case {
        const char* name;
        bool legal;
    };
    // The text after the last dot of the file name decides, with its case: a.b.c counts as c,
    // a.c.bak as bak. A dot in a folder name, as in dir.d/file, does not count, and a trailing
    // space makes the extension a different one.
    const std::vector<Case> cases = {
        {"/s/a.c", true},      {"/s/a.cpp", true},     {"/s/a.cxx", true},   {"/s/a.h", true},
        {"/s/a.hpp", true},    {"/s/a.cc", true},      {"/s/a.cx", true},    {"/s/a.b.c", true},
        {"/s/a.C", false},     {"/s/a.CPP", false},    {"/s/a.hxx", false},  {"/s/a.txt", false},
        {"/s/noext", false},   {"/s/dir.d/file", false}, {"/s/a.c.bak", false}, {"/s/a.", false},
        {"/s/a.c ", false},
    };
    for (const Case& c : cases) {
        // Lines left by the case before would break both checks below, which want no line at all
        // or exactly one warning.
        LogCapture::Clear();
        CmdArgsParser parser;
        EXPECT_EQ(Parse({"-f", c.name}, parser), c.legal) << c.name;
        if (c.legal) {
            EXPECT_TRUE(LogCapture::Lines().empty()) << c.name;
            EXPECT_EQ(parser.GetSourceFilePath(), c.name);
        } else {
            EXPECT_EQ(LogCapture::Texts("WARNING"), std::vector<std::string>{ILLEGAL}) << c.name;
            EXPECT_TRUE(parser.GetSourceFilePath().empty()) << c.name;
        }
    }
}

TEST(CmdArgsParserTest, RelativeSourceIsTakenFromTheWorkingFolder)
{
    TempTree tree;
    tree.Write("sub/a.c", "");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(tree.Root().c_str()), 0);
    CmdArgsParser found;
    CmdArgsParser missing;
    const bool foundOk = Parse({"-f", "sub/../sub/a.c"}, found);
    const bool missingOk = Parse({"-f", "sub/none.c"}, missing);
    // The folder goes back before the checks on the results, because a failing ASSERT leaves the
    // test at once and later tests would run in the wrong folder.
    ASSERT_EQ(chdir(saved), 0);
    ASSERT_TRUE(foundOk);
    ASSERT_TRUE(missingOk);
    EXPECT_EQ(found.GetSourceFilePath(), tree.Path("sub/a.c"));
    EXPECT_EQ(missing.GetSourceFilePath(), tree.Path("sub/none.c"));
}

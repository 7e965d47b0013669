// The command-line entry run from a shell through the launcher: exit
// statuses, outputs, messages, and the launcher without its library.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IfaceLibrary.h"

namespace {

// Starts the launcher on sources in a temporary tree and judges it from outside, by exit status,
// output streams, written files and the log. SetUp writes a log configuration whose path, cfg,
// goes to the program with -c, Launch runs the command line, and Log reads back what was logged.
// The log grows over the runs of one test, so a test that wants the text of one run first notes
// the old length. The last test calls the library's entry inside its own process instead.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_LIBRARY();
        cfg = WriteLogCfg(tree, "log", "divuvazov.log");
    }
    ProgramResult Launch(std::vector<std::string> args, const std::string& cwd = "")
    {
        args.insert(args.begin(), DIVUVAZOV_LAUNCHER_PATH);
        return RunProgram(args, cwd);
    }
    std::string Log() const { return ReadWholeFile(tree.Path("log/divuvazov.log")); }

    TempTree tree;
    std::string cfg;
};

}  // namespace

TEST_F(CommandLineTest, PreprocessesOneFileBesideItself)
{
    tree.Write("inc/p.h", "int from_proj;\n");
    tree.Write("sys/s.h", "int from_sys;\n");
    const std::string src = tree.Write("src/a.c",
                                       "#include <p.h>\n#include <s.h>\n#line 50 \"named.c\"\nint v = V;\n");
    const ProgramResult run = Launch({"-c", cfg, "-I", tree.Path("inc"), "--isystem", tree.Path("sys"), "-D", "V=3",
                                      "-o", "ignored.i", "-v", "--stdout", "--dep", "a.d", "-g", "-f", src});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string pre = ReadWholeFile(tree.Path("src/a.i"));
    EXPECT_NE(pre.find("int from_proj;"), std::string::npos) << pre;
    EXPECT_NE(pre.find("int from_sys;"), std::string::npos) << pre;
    EXPECT_NE(pre.find("int v = 3;"), std::string::npos) << pre;
    EXPECT_NE(pre.find("# 50 named.c"), std::string::npos) << pre;
    // ReadWholeFile gives a marker text for a file that is not there. The run took its names from
    // the source, src/a.c to src/a.i and src/a.json, and not from -o.
    EXPECT_EQ(ReadWholeFile(tree.Path("src/ignored.i")), "<missing>");
    const std::string json = ReadWholeFile(tree.Path("src/a.json"));
    EXPECT_NE(json.find(tree.Path("inc/p.h")), std::string::npos) << json;
    // main writes no "return value" lines of its own.
    EXPECT_EQ(Log().find("return value"), std::string::npos);
    EXPECT_NE(Log().find("json:" + tree.Path("src/a.json")), std::string::npos);
}

TEST_F(CommandLineTest, ExitStatusesAndMessages)
{
    const std::string src = tree.Write("src/a.c", "int a;\n");
    // This file exists, so its status 255 below comes from the upper-case extension and not from a
    // missing source.
    tree.Write("src/A.C", "int a;\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* stderrText;  // empty: nothing expected
        const char* logText;     // empty: nothing expected
    };
    // The entry returns -1 on failure, and an exit status keeps just the low eight bits, so -1
    // arrives as 255.
    const std::vector<Case> cases = {
        {{"-c", cfg, "-f", src}, 0, "", ""},
        {{"-f", src}, 0, "", ""},  // no log configuration: the run goes on
        {{"-c", cfg}, 255, "", "Preprocess file is empty!"},
        {{"-c", cfg, "-f", tree.Path("src/none.c")}, 255, "", ""},
        {{"-c", cfg, "-f", tree.Path("src/A.C")}, 255, "", ""},
        {{"-c", cfg, "-d", "x", "-f", src}, 255, "invalid option -- 'd'", ""},
        {{"-c", cfg, "--bogus", "-f", src}, 255, "unrecognized option '--bogus'", ""},
        {{"-c", cfg, "-f"}, 255, "option requires an argument -- 'f'", ""},
    };
    for (const Case& c : cases) {
        // The log holds the earlier cases too. The search below starts at the old length, so their
        // text cannot satisfy this case; a log not yet created reads as the marker text, nine
        // characters long, and must count as length 0.
        const std::string logBefore = Log();
        const ProgramResult run = Launch(c.args);
        EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args) << run.err;
        EXPECT_NE(run.err.find(c.stderrText), std::string::npos) << run.err;
        if (*c.logText != '\0') {
            EXPECT_NE(Log().find(c.logText, logBefore == "<missing>" ? 0 : logBefore.size()), std::string::npos)
                << testing::PrintToString(c.args);
        }
        EXPECT_EQ(run.out, "");
    }
}

// A run that fails part way names the file and line where it stopped with
// its reason, in the log and on standard error, whatever the reason.
TEST_F(CommandLineTest, AFailedRunNamesWhereItStopped)
{
    const std::string header = tree.Write("src/h.h", "int h;\n#include \"missing.h\"\n");
    const std::string openIf = tree.Write("src/open_if.h", "int h;\n#if 1\nint i;\n");
    const struct {
        const char* text;
        // A place that starts with a colon is in the source itself and gets its path in front
        // later; a header's place is complete already.
        std::string place;  // of the source, or a header
        std::string reason;
    } cases[] = {
        {"int a;\nint b = __has_include(<stdio.h>);\n", ":2",
         "\"__has_include\" used outside of preprocessing directive"},
        {"#include \"h.h\"\n", header + ":2", "Not found a #include file: missing.h"},
        {"#if 1\n#else\n#else\n#endif\n", ":3", "#else after #else"},
        {"#line 0x10\n", ":1", "\"0x10\" after #line is not a positive integer"},
        // What the file's end leaves open is named where it began.
        {"int a;\n/* open\n\n", ":2", "/* comment is not closed with */"},
        {"#define F(x) x\nint a;\nF(1,\n\n", ":3", "premature end of macro argument"},
        {"#include \"open_if.h\"\nint a;\n", openIf + ":2", "#if at " + openIf + ":2 has no #endif in its file."},
    };
    for (const auto& c : cases) {
        const std::string src = tree.Write("src/f.c", c.text);
        const std::string place = c.place[0] == ':' ? src + c.place : c.place;
        const std::string logBefore = Log();
        const ProgramResult run = Launch({"-c", cfg, "-f", src});
        EXPECT_EQ(run.status, 255) << c.text;
        EXPECT_EQ(run.err, "divuvazov: " + place + ": " + c.reason + "\n") << c.text;
        const std::string log = Log().substr(logBefore == "<missing>" ? 0 : logBefore.size());
        EXPECT_NE(log.find("The run stops at " + place + ": " + c.reason), std::string::npos) << log;
    }
}

TEST_F(CommandLineTest, RelativeSourceFindsItsQuotedIncludes)
{
    tree.Write("proj/sub/a.h", "int beside;\n");
    tree.Write("proj/sub/a.c", "#include \"a.h\"\n");
    // The run starts in proj while a.h lies in proj/sub only, so the include is found just when
    // the folder of the source is searched, not the working folder.
    const ProgramResult run = Launch({"-c", cfg, "-f", "sub/a.c"}, tree.Path("proj"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadWholeFile(tree.Path("proj/sub/a.i")).find("int beside;"), std::string::npos);
}

TEST_F(CommandLineTest, UserDefinitionsWinOverTheHostCompilers)
{
    // A host compiler defines __STDC_HOSTED__ as 0 or 1, so the 7 in the output can only come from
    // the command line.
    const std::string src = tree.Write("src/g.c", "int g = __GNUC__; int h = __STDC_HOSTED__;\n");
    ASSERT_EQ(Launch({"-c", cfg, "-D__GNUC__=4", "-D", "__STDC_HOSTED__=7", "-f", src}).status, 0);
    EXPECT_NE(ReadWholeFile(tree.Path("src/g.i")).find("int g = 4; int h = 7;"), std::string::npos)
        << ReadWholeFile(tree.Path("src/g.i"));
}

TEST_F(CommandLineTest, AFailedRunLeavesNoEarlierResult)
{
    const std::string src = tree.Write("src/a.c", "int a;\n");
    ASSERT_EQ(Launch({"-c", cfg, "-f", src}).status, 0);
    ASSERT_NE(ReadWholeFile(tree.Path("src/a.json")), "<missing>");
    ASSERT_EQ(unlink(tree.Path("src/a.i").c_str()), 0);
    // A folder named a.i cannot be opened as the output file, which makes the second run fail. The
    // file had to go first, since the two cannot share a name.
    tree.MakeDir("src/a.i");
    EXPECT_EQ(Launch({"-c", cfg, "-f", src}).status, 255);
    EXPECT_EQ(ReadWholeFile(tree.Path("src/a.json")), "<missing>");
}

TEST_F(CommandLineTest, LauncherWithoutItsLibrary)
{
    const std::string launcher = tree.Write("alone/divuvazov", ReadWholeFile(DIVUVAZOV_LAUNCHER_PATH));
    chmod(launcher.c_str(), 0755);
    // The missing source would give 255 as well, so the library path in the message is what tells
    // this failure apart.
    const ProgramResult run = RunProgram({launcher, "-f", "/no/such.c"});
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find(tree.Path("alone/zadozadavaza.so")), std::string::npos) << run.err;
}

TEST_F(CommandLineTest, MessagesOfARefusedCommandLine)
{
    // Within one process a second entry call still logs with the handler of
    // the first one, which makes the parse messages visible.
    DivuvazovLibrary lib;
    ASSERT_TRUE(lib.Load(CopyLibrary(tree, "lib")));
    const std::string src = tree.Write("src/a.c", "int a;\n");
    // args is a copy that lives through the call, and the program name goes in before the pointers
    // are taken, because an insertion can move the strings. The closing null is not counted in
    // argc.
    auto call = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "divuvazov");
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        return lib.entry(static_cast<int>(args.size()), argv.data());
    };
    // This call must come first: it is the one with -c, and the two refused calls after it name no
    // log configuration.
    ASSERT_EQ(call({"-c", cfg, "-f", src}), 0);
    EXPECT_EQ(call({"-f", tree.Path("src/a.txt")}), -1);
    EXPECT_EQ(call({"-x"}), -1);
    const std::string log = Log();
    EXPECT_EQ(CountLines(log, "[WARNING] [CmdArgsParser:CheckIsLegalFileName:"
                              "The input file type is incorrect, please re-enter!\r\n"
                              "The legal input format is: -f filePath/fileName\r\n"
                              "And the legal file type is just like: .c, .cpp, .cxx, .h, .hpp\n"),
              1)
        << log;
    // Both refused calls end in this line, while the extension warning above belongs to a.txt
    // alone; -x is refused as an unknown option.
    EXPECT_EQ(CountLines(log, "[ERROR] [CmdArgsParser:main:Parse command failed.\n"), 2) << log;
}

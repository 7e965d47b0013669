/*
 * Run settings: output names, include folders given by the caller and those
 * of the host compiler (through a stand-in gcc), and the shell commands of a
 * run (standard input, descriptors, output cap, time limit).
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/DivuvazovConfigShell.h"
#include "SchedHarness.h"

namespace {

// The first four strings are put into a config, the last two are the names expected for ".i" and
// ".json". An empty outputPath means the folder of the source, and an empty iName or jsonName
// means a name derived from the source.
struct OutputNameCase {
    const char* source;
    const char* outputPath;
    const char* iName;
    const char* jsonName;
    const char* expectedI;
    const char* expectedJson;
};

// Only the last extension is replaced, so "a.b.c" gives "a.b.i", while a name given by the caller
// is used whole, as "x.txt" is. The two given names are independent: setting one leaves the other
// derived.
const OutputNameCase OUTPUT_NAMES[] = {
    {"/src/a.cpp", "/out", "", "", "/out/a.i", "/out/a.json"},
    {"/src/a.cpp", "/out/", "", "", "/out/a.i", "/out/a.json"},
    {"/src/a.cpp", "", "", "", "/src/a.i", "/src/a.json"},
    {"/src/a.cpp", "/out", "x.txt", "", "/out/x.txt", "/out/a.json"},
    {"/src/a.cpp", "/out", "", "r.js", "/out/a.i", "/out/r.js"},
    {"/src/a.b.c", "/out", "", "", "/out/a.b.i", "/out/a.b.json"},
    {"/src/a.b.c", "", "", "", "/src/a.b.i", "/src/a.b.json"},
    {"/src/noext", "", "", "", "/src/noext.i", "/src/noext.json"},
    {"/src/noext", "/out", "", "", "/out/noext.i", "/out/noext.json"},
    {"/src/a.cpp", "", "x.txt", "y.js", "/src/a.i", "/src/a.json"},  // names need a folder
    // A dot in a folder name never cuts the path.
    {"/v1.2/src/noext", "", "", "", "/v1.2/src/noext.i", "/v1.2/src/noext.json"},
    {"/v1.2/src/a.c", "", "", "", "/v1.2/src/a.i", "/v1.2/src/a.json"},
    {"/v1.2/noext", "/out", "", "", "/out/noext.i", "/out/noext.json"},
    {"a.c", "", "", "", "a.i", "a.json"},
};

}  // namespace

TEST(ConfigOutputNames, Table)
{
    for (const OutputNameCase& c : OUTPUT_NAMES) {
        // A new config for each row keeps the settings of one row out of the next.
        DivuvazovConfig config;
        config.SetSrcFileName(c.source);
        config.SetOutputPath(c.outputPath);
        config.SetOutputFileName(c.iName);
        config.SetOutputJsonFileName(c.jsonName);
        EXPECT_EQ(ScanningScheduler::OutputFileNameFor(config, ".i"), c.expectedI) << c.source << " " << c.outputPath;
        EXPECT_EQ(ScanningScheduler::OutputFileNameFor(config, ".json"), c.expectedJson)
            << c.source << " " << c.outputPath;
    }
}

TEST(ConfigFolders, GivenFoldersAreResolvedAndRepetitionsKept)
{
    TempTree tree;
    tree.MakeDir("p1");
    tree.Link(tree.Path("p1"), "link");
    DivuvazovConfig config;
    // Three folders go in and two come out: the first resolves to p1, the missing one is dropped,
    // and the link resolves to p1 again. The repetition stays, so the list must not be treated as
    // a set.
    config.AddProjIncludePath(tree.Path("p1/../p1"));
    config.AddProjIncludePath(tree.Path("missing"));
    config.AddProjIncludePath(tree.Path("link"));
    config.AddSysIncludePath(tree.Path("nowhere"));
    std::vector<std::string> expected = {tree.Path("p1"), tree.Path("p1")};
    EXPECT_EQ(config.GetProjIncludePaths(), expected);
    EXPECT_TRUE(config.GetSysIncludePaths().empty());

    // Macros differ from folders here: a repeated definition collapses, and they come back sorted,
    // not in the order they were added.
    config.AddPreDefineMacro("B=1");
    config.AddPreDefineMacro("A");
    config.AddPreDefineMacro("B=1");
    EXPECT_EQ(config.GetPreDefineMacros(), (std::set<std::string>{"A", "B=1"}));

    DivuvazovConfig copy = config;  // the scheduler works on a copy of its own
    // The copy must have its own list: the original still counts two folders after the copy gains
    // a third.
    copy.AddProjIncludePath(tree.Path("p1"));
    EXPECT_EQ(config.GetProjIncludePaths().size(), 2u);
}

TEST(ConfigFolders, CommandOutputLines)
{
    TempTree tree;
    tree.MakeDir("d1");
    tree.MakeDir("d 2");
    // With its leading slash this is a path of 1501 characters, longer than the 1023 at which
    // SplitOutputPieces cuts a line, and it names no existing folder.
    std::string longLine(1500, 'x');
    std::string script = tree.Write("list.sh", "echo '   " + tree.Path("d1") + "'\n"
                                    "echo 'relative/dir'\n"
                                    "echo '" + tree.Path("missing") + "'\n"
                                    "echo '" + tree.Path("d 2") + "'\n"
                                    "echo\n"
                                    "echo '/" + longLine + "'\n");
    // The call appends to the list it is given and leaves earlier entries unchecked: "kept"
    // survives although it is a relative name. Of the script's six lines only two are added:
    // leading blanks are stripped from d1 and the blank inside "d 2" is kept, while the relative,
    // missing, empty and overlong lines add nothing.
    std::vector<std::string> paths = {"kept"};
    EXPECT_TRUE(DivuvazovConfig::GetCmdPaths("sh '" + script + "'", paths));
    std::vector<std::string> expected = {"kept", tree.Path("d1"), tree.Path("d 2")};
    EXPECT_EQ(paths, expected);
}

TEST(ConfigFolders, HostFoldersFromTheCompilerListing)
{
    TempTree tree;
    for (const char* d : {"c_only", "both1", "both2", "cpp_only"}) {
        tree.MakeDir(d);
    }
    SchedHarness::FakeHost host;
    host.cFolders = {tree.Path("c_only"), tree.Path("both1"), tree.Path("gone"), tree.Path("both2")};
    host.cppFolders = {tree.Path("cpp_only"), tree.Path("both1"), tree.Path("both2")};
    // Must come before AddSysIncludePaths, which takes its folders from the gcc that it finds.
    SchedHarness::InstallFakeGcc(tree, host);

    DivuvazovConfig config;
    Divuvazov::HostCompilerAnswers answers;
    config.AddSysIncludePath(tree.Path("both1"));  // given folders stay and come first
    EXPECT_TRUE(config.AddSysIncludePaths(answers));
    // The first both1 is the given one. The host lists follow, merged: c_only and cpp_only stand
    // before the shared both1 and both2, which are added once although both lists name them, and
    // "gone" is dropped because it does not exist.
    std::vector<std::string> expected = {tree.Path("both1"), tree.Path("c_only"), tree.Path("cpp_only"),
                                         tree.Path("both1"), tree.Path("both2")};
    EXPECT_EQ(config.GetSysIncludePaths(), expected);
}

TEST(ConfigFolders, NoCompilerGivesNoHostFolders)
{
    TempTree tree;
    tree.MakeDir("emptybin");
    // Held as a string of its own, since setenv may invalidate the pointer that getenv returned.
    std::string saved = std::getenv("PATH");
    setenv("PATH", tree.Path("emptybin").c_str(), 1);
    DivuvazovConfig config;
    Divuvazov::HostCompilerAnswers answers;
    config.AddSysIncludePaths(answers);
    // Restored before the check, so that later tests in this process find their programs again
    // whatever the result.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_TRUE(config.GetSysIncludePaths().empty());
}

TEST(ShellCommand, StandardInputIsEmptyAndOutputPiecesAreLines)
{
    Divuvazov::ShellCommandResult result;
    // With an empty standard input cat ends at once and "done" follows; if it inherited an open
    // terminal or pipe, it would wait until the 10 second limit.
    ASSERT_TRUE(Divuvazov::RunShellCommand("cat; echo done", 1024, 10, result));
    EXPECT_EQ(result.output, "done\n");
    EXPECT_FALSE(result.timedOut);

    // A line longer than 1023 characters is cut: the 2000 letters give one piece of 1023 without a
    // newline and one of 977 with it. The last piece shows that text without a final newline is
    // not lost.
    std::string text = "a\n" + std::string(2000, 'y') + "\nlast";
    std::vector<std::string> pieces = Divuvazov::SplitOutputPieces(text);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], "a\n");
    EXPECT_EQ(pieces[1], std::string(1023, 'y'));
    EXPECT_EQ(pieces[2], std::string(977, 'y') + "\n");
    EXPECT_EQ(pieces[3], "last");
}

TEST(ShellCommand, OurDescriptorsAreNotInherited)
{
    TempTree tree;
    std::string secret = tree.Write("stream.i", "");
    int fd = open(secret.c_str(), O_WRONLY);  // deliberately without O_CLOEXEC
    ASSERT_GE(fd, 0);
    Divuvazov::ShellCommandResult result;
    // Looks for the descriptor in two ways: the listing would show the file's path as a link
    // target, and the echo would write into the file if the number were still open in the shell.
    ASSERT_TRUE(Divuvazov::RunShellCommand("ls -l /proc/$$/fd; echo x >&" + std::to_string(fd), 65536, 10,
                                           result));
    close(fd);
    EXPECT_EQ(result.output.find(secret), std::string::npos) << result.output;
    EXPECT_EQ(ReadWholeFile(secret), "");
}

TEST(ShellCommand, OutputIsCapped)
{
    Divuvazov::ShellCommandResult result;
    // The command never ends by itself, so only the cap or the time limit can stop it. The result
    // must hold exactly the 5000 bytes allowed and say that it was cut.
    ASSERT_TRUE(Divuvazov::RunShellCommand("yes", 5000, 10, result));
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(result.output.size(), 5000u);
}

TEST(ShellCommand, TimeLimitKillsTheProcessGroup)
{
    TempTree tree;
    std::string marker = tree.Path("survived");
    auto start = std::chrono::steady_clock::now();
    Divuvazov::ShellCommandResult result;
    // The background child keeps the pipe open; it must die with the group.
    ASSERT_TRUE(Divuvazov::RunShellCommand("echo partial; (sleep 1.5; touch '" + marker + "') & sleep 30", 1024, 1,
                                           result));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(result.timedOut);
    // A run that hits the limit gives no output at all, even though "partial" was printed well
    // before.
    EXPECT_EQ(result.output, "");
    // The limit is 1 second, which leaves half a second for the kill and the return. Waiting for
    // the pipe to close by itself would take 1.5 seconds or more.
    EXPECT_LT(elapsed, std::chrono::milliseconds(1500));
    // Waits past the 1.5 seconds at which a surviving child would create the marker; checking
    // earlier would pass even if it were still alive.
    std::this_thread::sleep_until(start + std::chrono::milliseconds(2200));
    EXPECT_EQ(ReadWholeFile(marker), "<missing>");
}

// The ".i" stream of a run is never inherited by a process the run (or its
// caller) starts.
TEST(ShellCommand, PreprocessedStreamIsCloseOnExec)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    std::string source = tree.Write("src/a.c", "int a;\n");
    // While the run goes on its text goes to a hidden file beside the ".i".
    SchedHarness::PrepareProcess();
    DivuvazovConfig config;
    config.SetSrcFileName(source);
    Divuvazov::HostCompilerAnswers host;
    ScanningScheduler scheduler(config, host);
    // The stream is open from here until Finish, so the descriptors have to be searched between
    // the two calls.
    ASSERT_EQ(scheduler.InitScheduler(source), 0);
    // Only the start of the hidden name is compared, because more characters may follow it.
    std::string target = tree.Path("src/.a.i.");
    int found = 0;
    for (int fd = 3; fd < 1024; ++fd) {
        char buffer[4096];
        std::string link = "/proc/self/fd/" + std::to_string(fd);
        // readlink adds no terminating null, so the string below is built from the returned
        // length. Numbers that are not open return -1 and are skipped.
        ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
        if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)).rfind(target, 0) == 0) {
            ++found;
            EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        }
    }
    // Without this count the test would pass when the search matched no descriptor at all.
    EXPECT_EQ(found, 1);
    ASSERT_EQ(scheduler.Process(), 0);
    ASSERT_EQ(scheduler.Finish(), 0);
    // Once Finish has succeeded, the text is found under the final name.
    EXPECT_NE(ReadWholeFile(tree.Path("src/a.i")).find("int a;"), std::string::npos);
}

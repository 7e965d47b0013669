/*
 * The host compiler's three listings of a run are started together: the
 * shell commands of one batch run at the same time, each result stays with
 * its command, and a whole run uses the outputs as before.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DivuvazovConfigShell.h"
#include "fixtures/sched/SchedHarness.h"

namespace {

// A shell loop that waits (at most about 10 s) until the file exists.
std::string WaitFor(const std::string& path)
{
    return "i=0; while [ ! -e '" + path + "' ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done; ";
}

TEST(ShellCommands, RunTogetherAndKeepTheirOrder)
{
    TempTree tree;
    std::string a = tree.Path("a");
    std::string b = tree.Path("b");
    // The first command can finish only once the second has started and
    // the second only once the third has: run one after the other, the
    // first would give up before the second ever started.
    std::vector<std::string> commands = {
        WaitFor(a) + "[ -e '" + a + "' ] && echo first",
        "touch '" + a + "'; " + WaitFor(b) + "[ -e '" + b + "' ] && printf 'second\\nline\\n'",
        "touch '" + b + "'; echo third; exit 3",
    };
    std::vector<Divuvazov::ShellCommandResult> results;
    std::vector<bool> started = Divuvazov::RunShellCommands(commands, 1024, 30, results);
    ASSERT_EQ(started, std::vector<bool>(3, true));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].output, "first\n");
    EXPECT_EQ(results[1].output, "second\nline\n");
    EXPECT_EQ(results[2].output, "third\n");
    EXPECT_TRUE(WIFEXITED(results[0].status) && WEXITSTATUS(results[0].status) == 0);
    EXPECT_TRUE(WIFEXITED(results[2].status) && WEXITSTATUS(results[2].status) == 3);
    for (const Divuvazov::ShellCommandResult& r : results) {
        EXPECT_FALSE(r.timedOut);
        EXPECT_FALSE(r.truncated);
    }
}

TEST(ShellCommands, CapAndTimeLimitApplyToEachCommand)
{
    std::vector<Divuvazov::ShellCommandResult> results;
    std::vector<bool> started =
        Divuvazov::RunShellCommands({"yes", "echo partial; sleep 30", "echo short"}, 5000, 1, results);
    ASSERT_EQ(started, std::vector<bool>(3, true));
    EXPECT_TRUE(results[0].truncated);
    EXPECT_EQ(results[0].output.size(), 5000u);
    EXPECT_TRUE(results[1].timedOut);
    EXPECT_EQ(results[1].output, "");
    EXPECT_FALSE(results[2].timedOut);
    EXPECT_EQ(results[2].output, "short\n");
    // One command alone gives what it gives in a batch.
    Divuvazov::ShellCommandResult alone;
    ASSERT_TRUE(Divuvazov::RunShellCommand("echo short", 5000, 1, alone));
    EXPECT_EQ(alone.output, results[2].output);
    EXPECT_EQ(alone.status, results[2].status);
}

// A stand-in gcc whose three listings answer only when all three were asked
// for at the same time; each answers nothing after a wait of about 10 s.
void InstallRendezvousGcc(const TempTree& tree, const SchedHarness::FakeHost& host)
{
    SchedHarness::InstallFakeGcc(tree, host);
    std::string dir = tree.Path("fakehost");
    std::string script = "#!/bin/sh\n"
                         "kind=none\n"
                         "for a in \"$@\"; do\n"
                         "  case \"$a\" in -xc) kind=c;; -xc++) kind=cpp;; -dM) kind=dm;; esac\n"
                         "done\n"
                         "touch '" + dir + "/asked-'$kind\n" +
                         "i=0\n"
                         "while [ $i -lt 1000 ]; do\n"
                         "  if [ -e '" + dir + "/asked-c' ] && [ -e '" + dir + "/asked-cpp' ] && [ -e '" + dir +
                         "/asked-dm' ]; then\n"
                         "    case $kind in\n"
                         "      c) cat '" + dir + "/c.txt' >&2;;\n"
                         "      cpp) cat '" + dir + "/cpp.txt' >&2;;\n"
                         "      dm) cat '" + dir + "/dm.txt';;\n"
                         "    esac\n"
                         "    exit 0\n"
                         "  fi\n"
                         "  sleep 0.01; i=$((i+1))\n"
                         "done\n"
                         "exit 1\n";
    tree.Write("fakebin/gcc", script);
}

TEST(HostQueries, ARunAsksAllThreeTogetherAndUsesEachAnswer)
{
    TempTree tree;
    tree.Write("conly/c_only.h", "in_c_only;\n");
    tree.Write("both/c_only.h", "in_both_c_only;\n");
    tree.Write("both/both.h", "in_both_both;\n");
    tree.Write("cpponly/both.h", "in_cpponly_both;\n");
    SchedHarness::FakeHost host;
    host.cFolders = {tree.Path("conly"), tree.Path("both")};
    host.cppFolders = {tree.Path("cpponly"), tree.Path("both")};
    host.defines = {"#define __GNUC__ 12", "#define HOST_ONLY_NAME 77"};
    InstallRendezvousGcc(tree, host);
    std::string source = tree.Write("src/main.c",
                                    "#include <c_only.h>\n"
                                    "#include <both.h>\n"
                                    "int g = __GNUC__ + HOST_ONLY_NAME;\n");
    SchedHarness::Run run = SchedHarness::RunSource(source);
    setenv("PATH", SchedHarness::OriginalPath().c_str(), 1);
    ASSERT_TRUE(run.Ok());
    // Search order: the C-only folder, then the C++ folders; a folder of
    // both lists once, among the C++ folders.
    EXPECT_EQ(SchedHarness::TextLines(run.output), "in_c_only;\nin_cpponly_both;\nint g = 12 + 77;\n");
}

}  // namespace

/*
 * The host compiler's three listings of a run are started together: the
 * shell commands of one batch run at the same time, each result stays with
 * its command, and a whole run uses the outputs as before. Their answers
 * are kept for the process: a batch of runs asks the host once, and again
 * only when the compiler found on PATH changes.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/DivuvazovConfigShell.h"
#include "host/HostQueryCache.h"
#include "host/HostCompilerAnswers.h"
#include "FakeGcc.h"
#include "SchedHarness.h"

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
    std::string script = "kind=none\n"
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
    FakeGcc::Write(tree, "fakebin", script);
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
    FakeGcc::RestorePath();
    ASSERT_TRUE(run.Ok());
    // Search order: the C-only folder, then the C++ folders; a folder of
    // both lists once, among the C++ folders.
    EXPECT_EQ(SchedHarness::TextLines(run.output), "in_c_only;\nin_cpponly_both;\nint g = 12 + 77;\n");
}

// The fake host of SchedHarness behind a wrapper that logs every call.
std::string InstallLoggingGcc(const TempTree& tree, const SchedHarness::FakeHost& host)
{
    SchedHarness::InstallFakeGcc(tree, host);
    const std::string real = tree.Path("fakebin/gcc.real");
    std::rename(tree.Path("fakebin/gcc").c_str(), real.c_str());
    const std::string log = tree.Path("calls.log");
    FakeGcc::Write(tree, "fakebin", "echo \"$*\" >> '" + log + "'\nexec '" + real + "' \"$@\"\n");
    return log;
}

std::size_t Calls(const std::string& log)
{
    std::string text = ReadWholeFile(log);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Runs the scheduler over the source without resetting anything of the
// process, as the runs of a batch follow one another.
int RunInBatch(const std::string& source)
{
    DivuvazovConfig config;
    config.SetSrcFileName(source);
    Divuvazov::HostCompilerAnswers answers;
    ScanningScheduler scheduler(config, answers);
    std::string name = source;
    if (scheduler.InitScheduler(name) != 0 || scheduler.Process() != 0) {
        return -1;
    }
    return scheduler.Finish();
}

TEST(HostQueries, ABatchAsksTheHostOnceWhileTheCompilerStaysTheSame)
{
    TempTree tree;
    SchedHarness::FakeHost host;
    host.defines = {"#define __GNUC__ 12"};
    const std::string log = InstallLoggingGcc(tree, host);
    SchedHarness::PrepareProcess();
    const std::string source = tree.Write("src/a.c", "#if __has_builtin(__builtin_x) || __has_attribute(y)\n#endif\n");
    for (int run = 0; run < 4; ++run) {
        ASSERT_EQ(RunInBatch(source), 0) << run;
    }
    // Four listings and the two names, once for all four runs: the target
    // names' listing runs gcc twice (-dumpmachine, -print-multiarch); the
    // two names are asked together, and since this host answers no __has_
    // question (it fails), each is then asked alone.
    EXPECT_EQ(Calls(log), 8u);
    EXPECT_EQ(Divuvazov::HostQueryCache::CommandsRun(), 7u);

    // A C++ source asks for the host's C++ listing, and its names in C++.
    const std::string cpp = tree.Write("src/b.cpp", "#if __has_builtin(__builtin_x)\n#endif\n");
    ASSERT_EQ(RunInBatch(cpp), 0);
    ASSERT_EQ(RunInBatch(cpp), 0);
    EXPECT_EQ(Calls(log), 10u);

    // Another compiler (here: the same file changed) is asked again.
    const std::string wrapper = tree.Path("fakebin/gcc");
    tree.Write("fakebin/gcc", ReadWholeFile(wrapper) + "# changed\n");
    ASSERT_EQ(RunInBatch(source), 0);
    EXPECT_EQ(Calls(log), 18u);
    FakeGcc::RestorePath();
}

TEST(HostQueries, KeyedByTheCompilerOnPath)
{
    TempTree tree;
    const std::string first = FakeGcc::Write(tree, "one", "echo one\n");
    FakeGcc::Write(tree, "two", "echo two\n");
    Divuvazov::HostQueryCache::Reset();
    auto ask = [&](const std::string& folder) {
        FakeGcc::PutFirstOnPath(folder);
        Divuvazov::ShellCommandResult result;
        EXPECT_TRUE(Divuvazov::HostQueryCache::RunOne("gcc", 1024, 10, result));
        return result.output;
    };
    EXPECT_EQ(ask(tree.Path("one")), "one\n");
    EXPECT_EQ(ask(tree.Path("two")), "two\n");
    EXPECT_EQ(ask(tree.Path("one")), "one\n");
    EXPECT_EQ(Divuvazov::HostQueryCache::CommandsRun(), 2u);
    EXPECT_NE(Divuvazov::HostQueryCache::HostCompilerIdentity().find(first), std::string::npos);
    // Without any gcc on PATH the identity says so.
    setenv("PATH", tree.Path("none").c_str(), 1);
    EXPECT_EQ(Divuvazov::HostQueryCache::HostCompilerIdentity(), "none");
    FakeGcc::RestorePath();

    // A command that timed out or was cut at its cap is not kept.
    Divuvazov::HostQueryCache::Reset();
    Divuvazov::ShellCommandResult result;
    ASSERT_TRUE(Divuvazov::HostQueryCache::RunOne("yes", 100, 10, result));
    EXPECT_TRUE(result.truncated);
    ASSERT_TRUE(Divuvazov::HostQueryCache::RunOne("yes", 100, 10, result));
    EXPECT_EQ(Divuvazov::HostQueryCache::CommandsRun(), 2u);
}

// Only identifiers, alone or two joined by "::", reach the host's command:
// no operand can change what the shell runs.
TEST(HostQueries, HasOperandsThatReachTheHost)
{
    using Divuvazov::HasOperatorKind;
    EXPECT_EQ(Divuvazov::HostCompilerAnswers::HostQuery(HasOperatorKind::BUILTIN, "__builtin_expect", false),
              "printf '%s\\n' '__has_builtin(__builtin_expect)' | gcc -E -P -x c - 2>/dev/null");
    EXPECT_EQ(Divuvazov::HostCompilerAnswers::HostQuery(HasOperatorKind::CPP_ATTRIBUTE, "gnu::unused", true),
              "printf '%s\\n' '__has_cpp_attribute(gnu::unused)' | gcc -E -P -x c++ - 2>/dev/null");
    for (const char* bad : {"", "a b", "x;y", "a'b", "a::b::c", "1x", "a:b", "::a", "a::", "$(id)"}) {
        EXPECT_EQ(Divuvazov::HostCompilerAnswers::HostQuery(HasOperatorKind::ATTRIBUTE, bad, false), "") << bad;
    }
    EXPECT_EQ(Divuvazov::HostCompilerAnswers::HostQuery(HasOperatorKind::INCLUDE, "stdio", false), "");
    EXPECT_EQ(Divuvazov::HostCompilerAnswers::ParseHostAnswer("\n201907\n"), 201907);
    EXPECT_EQ(Divuvazov::HostCompilerAnswers::ParseHostAnswer(""), 0);
}

}  // namespace

/*
 * Recipe execution: the prefixes "@", "-" and "+", one bash per sub-line,
 * an expansion of several lines becoming several sub-lines, exactly the
 * exported environment in the child, .SHELLSTATUS and .SHELLFLAGS, the
 * status rule of mkdir and touch, the time-out that kills the child's
 * whole process group, the process guard counted from /proc, and the
 * no-op lines answered without a shell, each checked against bash.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "CaseName.h"
#include "Eventually.h"
#include "GoalUpdate.h"
#include "LogCapture.h"
#include "TestFolder.h"
#include "base/child_process.h"
#include "base/make_exception.h"
#include "eval/in_place_line.h"
#include "update/command_cfg.h"
#include "update/command_executor.h"
#include "update/no_op_line.h"
#include "update/process_guard.h"

namespace recipe_loom::testing {
namespace {

// access() follows symbolic links, so a link whose target is missing counts as absent, while a
// folder counts as present.
bool exists(const TestFolder& folder, const std::string& name)
{
    return access(folder.file(name).c_str(), F_OK) == 0;
}

TEST(RecipePrefixes, AreReadAndMerged)
{
    // Blanks before and between the prefixes are skipped, so the command begins at the first
    // character that is neither a blank nor a prefix: "echo x".
    ParsedPrefixes parsed = parse_command_cfg("  @- +echo x");
    EXPECT_FALSE(parsed.cfg.is_need_print_command);
    EXPECT_TRUE(parsed.cfg.is_continue_on_error);
    EXPECT_TRUE(parsed.cfg.is_execute_on_just_print);
    EXPECT_EQ(parsed.command, "echo x");

    CommandCfg line = parse_command_cfg("-echo").cfg;
    CommandCfg sub = parse_command_cfg("@echo").cfg;
    // Merging adds the recipe line's prefixes to those of the sub-line and takes none away.
    // "@echo" keeps its own silence and gains the "-" of the line; "+" stays off because neither
    // side had it.
    sub.merge_command_cfg(line);
    EXPECT_FALSE(sub.is_need_print_command);
    EXPECT_TRUE(sub.is_continue_on_error);
    EXPECT_FALSE(sub.is_execute_on_just_print);
}

TEST(RecipePrefixes, SubMakeLines)
{
    EXPECT_TRUE(is_sub_make_line("$(MAKE) -C sub"));
    EXPECT_TRUE(is_sub_make_line("${MAKE} -C sub"));
    // "make" need not be the first word to count, yet the next case, which begins with cmake, is
    // expected not to count although it ends in the word make.
    EXPECT_TRUE(is_sub_make_line("cd x && make all"));
    EXPECT_FALSE(is_sub_make_line("cmake .. && make"));
    EXPECT_FALSE(is_sub_make_line("$(CC) -c x.c"));
}

TEST(SubLines, SplitAtLineEndsNotEscaped)
{
    EXPECT_EQ(split_sub_lines("echo a\n@echo b"), (std::vector<std::string>{"echo a", "@echo b"}));
    // A backslash before a line end keeps both characters inside the sub-line, so bash sees the
    // continuation and joins the words itself. The last line end closes a sub-line and opens no
    // empty one after it, while "\nx\n\n" below has three line ends and so gives three pieces, two
    // of them empty.
    EXPECT_EQ(split_sub_lines("echo a \\\nb\n"), (std::vector<std::string>{"echo a \\\nb"}));
    EXPECT_EQ(split_sub_lines("\nx\n\n"), (std::vector<std::string>{"", "x", ""}));
}

TEST(Recipes, PrefixesDecideWhatAFailureDoes)
{
    TestFolder folder;
    // In "ok" the failure of the first line is passed over because of "-", so both later lines
    // leave their files. In "bad" the "@" only silences the line; its failure still ends the
    // recipe before touch.
    folder.write("Makefile",
                 "all: ok bad\n"
                 "ok:\n\t-false\n\t@touch ok-ran\n\t+touch ok-plus\n"
                 "bad:\n\t@false\n\ttouch bad-ran\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("ok"), 0);
    EXPECT_TRUE(exists(folder, "ok-ran"));
    EXPECT_TRUE(exists(folder, "ok-plus"));
    EXPECT_NE(run.update("bad"), 0);
    EXPECT_FALSE(exists(folder, "bad-ran"));
}

TEST(Recipes, EachSubLineRunsInItsOwnShellInTheWorkFolder)
{
    TestFolder folder;
    folder.make_folder("sub");
    // The first line changes folder and exports X in a shell that ends with that line. The second
    // must therefore see neither: "$$X" reaches bash as "$X" and expands to nothing, and pwd names
    // the work folder, not "sub".
    folder.write("Makefile",
                 "all:\n\tX=1; cd sub; export X\n\techo \"<$$X>\" > x.txt; pwd > where.txt\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("all"), 0);
    EXPECT_EQ(read_file(folder.file("x.txt")), "<>\n");
    // The test folder's path may run through a symbolic link, so the resolved form is compared
    // with what pwd printed. realpath needs PATH_MAX bytes when the caller supplies the buffer.
    char real[PATH_MAX];
    ASSERT_NE(realpath(folder.path().c_str(), real), nullptr);
    EXPECT_EQ(read_file(folder.file("where.txt")), std::string(real) + "\n");
}

TEST(Recipes, AnExpansionOfSeveralLinesRunsSeveralSubLines)
{
    TestFolder folder;
    LogCapture log;
    // The recipe has a single line, $(TWO); the line end inside the value of TWO is what turns it
    // into two sub-lines once it is expanded.
    folder.write("Makefile",
                 "define TWO\necho a >> lines.txt\n@echo b >> lines.txt\nendef\n"
                 "all:\n\t$(TWO)\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("all"), 0);
    EXPECT_EQ(read_file(folder.file("lines.txt")), "a\nb\n");
    // The "@" of the second sub-line holds only for it.
    EXPECT_EQ(log.count("Sub_command_line:echo a >> lines.txt"), 1U);
    EXPECT_EQ(log.count("Sub_command_line:echo b"), 0U);
    const Target* target = run.context().target_info.get_target("all");
    // The one command of the rule keeps both sub-lines in command_expand, with the "@" still in
    // front of the second: the stored text is the expansion before its prefixes are read off.
    EXPECT_EQ(target->rules.front()->commands.front()->command_expand,
              (std::vector<std::string>{"echo a >> lines.txt", "@echo b >> lines.txt"}));
}

TEST(Recipes, ChildrenSeeExactlyTheExportedEnvironment)
{
    ::setenv("RECIPE_LOOM_TEST_LEAK", "1", 1);
    TestFolder folder;
    // GREETING is a recursive variable, so WHO may be defined after it and is still expanded in
    // the exported value. PLAIN lacks an export, and OWN is exported for the target "all" alone.
    folder.write("Makefile",
                 "export GREETING = hello $(WHO)\nWHO = world\nPLAIN = not exported\n"
                 "all: export OWN = mine\n"
                 "all:\n\tprintenv > env.txt\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("all"), 0);
    ::unsetenv("RECIPE_LOOM_TEST_LEAK");
    // bash adds variables of its own, such as PWD and SHLVL, before it starts printenv. The test
    // therefore looks for single entries and for absent names instead of comparing the whole text.
    std::string env = read_file(folder.file("env.txt"));
    EXPECT_NE(env.find("GREETING=hello world\n"), std::string::npos) << env;
    EXPECT_NE(env.find("OWN=mine\n"), std::string::npos) << env;
    EXPECT_EQ(env.find("PLAIN"), std::string::npos) << env;
    EXPECT_EQ(env.find("RECIPE_LOOM_TEST_LEAK"), std::string::npos) << env;
}

TEST(Recipes, ShellStatusAndShellFlags)
{
    TestFolder folder;
    // With the default flags "false; touch default-after" ends with the status of touch, so the
    // recipe succeeds. Under "-ec" bash stops at false, and touch is not reached.
    folder.write("Makefile",
                 "plain:\n\t-exit 3\n"
                 "flags: export .SHELLFLAGS = -ec\n"
                 "flags:\n\tfalse; touch after-false\n"
                 "default:\n\tfalse; touch default-after\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("plain"), 0);
    // The "-" makes the update return 0, but the real status of the shell stays readable. It has
    // to be read here, since the next update overwrites it.
    EXPECT_EQ(run.run().expand("$(.SHELLSTATUS)"), "3");
    EXPECT_NE(run.update("flags"), 0);
    EXPECT_FALSE(exists(folder, "after-false"));
    // Updating "default" after "flags" in the same run also shows that the target-specific
    // .SHELLFLAGS does not carry over to another target.
    EXPECT_EQ(run.update("default"), 0);
    EXPECT_TRUE(exists(folder, "default-after"));
    EXPECT_EQ(run.run().expand("$(.SHELLSTATUS)"), "0");
}

// A sub-line counts as succeeded by the mkdir/touch rule only when it is
// made only of mkdir and touch commands.
TEST(Recipes, OnlyMkdirAndTouchLinesAlwaysSucceed)
{
    TestFolder folder;
    // The second "mkdir d" fails with 1 because d is there already. "chain" fails through its
    // false, although a touch stands before it, and in "named" the letters "touch" are merely the
    // start of an argument, so the 2 of sh counts.
    folder.write("Makefile",
                 "again:\n\tmkdir d; mkdir d\n"
                 "chain:\n\ttouch stamp && false\n"
                 "named:\n\tsh -c 'exit 2' touchpad.c\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("again"), 0);
    // The rule changes what the update returns, not what is recorded: .SHELLSTATUS still holds the
    // 1 of the failed mkdir.
    EXPECT_EQ(run.run().expand("$(.SHELLSTATUS)"), "1");
    EXPECT_EQ(run.update("chain"), 1);
    EXPECT_EQ(run.update("named"), 2);
}

TEST(Recipes, ATimeOutKillsTheWholeGroupAndEndsTheRun)
{
    TestFolder folder;
    // The recipe stores the process id of its background sleep, then holds the shell itself with a
    // second one. Killing bash alone would leave the background sleep running for the rest of its
    // 30 seconds.
    folder.write("Makefile", "all:\n\tsleep 30 & echo $$! > pid.txt; sleep 30\n");
    GoalUpdate run(folder.path());
    run.context().run_settings.recipe_timeout = std::chrono::milliseconds(500);
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(run.update("all"), MakeError);
    // The bound of 10 seconds lies well above the time-out of 500 milliseconds and well below the
    // 30 seconds of sleep, so a run that merely waited for the sleep to end cannot pass.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(process_goes(std::stoi(read_file(folder.file("pid.txt")))))
        << "the background sleep of the recipe survived";
}

TEST(ProcessGuard, CountsFromProcAndStopsPastTheLimit)
{
    // The test's own process id in the marker keeps test programs running at the same moment from
    // counting each other's children.
    const std::string marker = "recipe-loom-guard-" + std::to_string(::getpid());
    std::vector<pid_t> children;
    for (int i = 0; i < 3; ++i) {
        pid_t pid = ::fork();
        // execl takes the marker as argv[0], which is how the sleeping child comes to hold it.
        // _exit is reached only if execl fails; it ends the child without running the exit
        // handlers it copied from the test program.
        if (pid == 0) {
            // The marker as its program name; it starts nothing of its own.
            ::execl("/bin/sleep", marker.c_str(), "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        children.push_back(pid);
    }
    // fork returns before the child has reached execl, and until then its command line is still
    // that of the test program. The count can thus be below 3 for a moment and has to be polled.
    EXPECT_TRUE(eventually([&] { return count_processes_holding(marker) == 3; }));
    // The limit itself is allowed: three processes pass a limit of 3 and break a limit of 2.
    // more_processes_holding draws the same line, so zero holders are not more than 0.
    EXPECT_NO_THROW(check_process_guard(3, marker));
    EXPECT_THROW(check_process_guard(2, marker), TooManyProcesses);
    EXPECT_FALSE(more_processes_holding(3, marker));
    EXPECT_TRUE(more_processes_holding(2, marker));
    EXPECT_TRUE(more_processes_holding(0, marker));
    EXPECT_FALSE(more_processes_holding(0, marker + "-held-by-none"));
    // The children would sleep on for 30 seconds, so they are killed, and waitpid collects each
    // one so that no zombie stays behind.
    for (pid_t pid : children) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    // Before every sub-line, counting the program's own name.
    TestFolder folder;
    folder.write("Makefile", "all:\n\ttouch ran\n");
    GoalUpdate run(folder.path());
    // At a limit of 0 one counted process is already too many, so the guard throws before touch
    // can run, and "ran" stays absent.
    run.context().run_settings.process_limit = 0;
    EXPECT_THROW(run.update("all"), TooManyProcesses);
    EXPECT_FALSE(exists(folder, "ran"));
}

// bash run on the line as the recipes run it, in the folder ("" for this one).
ChildResult run_bash_line(const char* option, const char* line, const Environment& environment,
                          const std::string& work_dir = "")
{
    ChildRequest request;
    request.argv = {"/bin/bash", option, line};
    request.environment = environment;
    request.work_dir = work_dir;
    // A line that waits for something ends as a timed-out result instead of holding up the whole
    // test program.
    request.timeout = std::chrono::seconds(20);
    return run_child(request);
}

struct NoOpCase {
    const char* name;
    const char* line;
    bool is_no_op;
    // The default values let a case name only what differs. As the environment comes after the
    // option, a case that changes the environment has to write out "-c" as well.
    const char* option = "-c";
    // PATH is the whole environment by default. Variables such as BASH_ENV or SHELLOPTS make bash
    // act before or beside the line, so the cases that set them expect a refusal.
    Environment environment = {{"PATH", "/usr/bin:/bin"}};
};

class NoOpLines : public ::testing::TestWithParam<NoOpCase> {};

// A line taken for a no-op must be one that bash ends with 0 and no
// output; the others must not be taken, whatever bash does with them.
TEST_P(NoOpLines, AreThoseBashEndsWithZeroAndNoOutput)
{
    const NoOpCase& c = GetParam();
    EXPECT_EQ(is_no_op_line(c.line, c.option, c.environment), c.is_no_op);
    // Refusing too much is allowed, taking too much is not. "(:)" ends with 0 and prints nothing
    // in bash, yet the table expects it to be refused, so bash is asked only about the lines that
    // are taken.
    if (c.is_no_op) {
        ChildResult result = run_bash_line(c.option, c.line, c.environment);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.standard_output, "");
        EXPECT_EQ(result.standard_error, "");
    }
}

// A "#" opens a comment only where a word could begin: ": a#b" has none, ":;# c" has one, and in
// ": &&# c" the comment leaves the "&&" without a right side. The BIG entry of 200000 characters
// exceeds the 128 KiB that Linux commonly allows for one argument or environment string, so bash
// could not even be started with it, and answering 0 would hide that.
INSTANTIATE_TEST_SUITE_P(
    Table, NoOpLines,
    ::testing::Values(
        NoOpCase{"colon", ":", true}, NoOpCase{"true with words", "true -x --y a/b.c,d+e=f@g%h^i", true},
        NoOpCase{"colon with words", ": making t1", true}, NoOpCase{"and list", ": && true && :", true},
        NoOpCase{"sequence", " : ; true;:", true}, NoOpCase{"last semicolon", ": ;", true},
        NoOpCase{"blanks and tabs", "\t:\t ", true}, NoOpCase{"empty", "", false},
        NoOpCase{"blank", " ", false}, NoOpCase{"colon word", ":x", false},
        NoOpCase{"other command", ": && false", false}, NoOpCase{"or list", "false || :", false},
        NoOpCase{"background", ": & :", false}, NoOpCase{"dangling and", ": &&", false},
        NoOpCase{"empty piece", ": ;; :", false}, NoOpCase{"leading semicolon", "; :", false},
        NoOpCase{"negation", "! :", false}, NoOpCase{"redirection", ": > made", false},
        NoOpCase{"input redirection", ": < missing", false}, NoOpCase{"pipe", ": | cat", false},
        NoOpCase{"parameter expansion", ": ${X?unset}", false}, NoOpCase{"substitution", ": $(touch x)", false},
        NoOpCase{"back quotes", ": `touch x`", false}, NoOpCase{"quotes", ": 'a b'", true},
        NoOpCase{"glob", ": *", false}, NoOpCase{"subshell", "(:)", false},
        NoOpCase{"assignment first", "X=1 :", false}, NoOpCase{"line end", ":\n:", false},
        NoOpCase{"comment", ": # c", true}, NoOpCase{"shell flags", ":", false, "-ec"},
        NoOpCase{"quoted words and a comment",
                 "true \"AR_FLAGS=\" \"CFLAGS=-g -O2\" 'x;y|z' DO=all multi-do # /bin/make $(X) `y` 'q", true},
        NoOpCase{"quotes in a word", ": a\"b c\"d'e f'", true}, NoOpCase{"hash inside a word", ": a#b \"c\"#d", true},
        NoOpCase{"comment after a semicolon", ":;# c", true}, NoOpCase{"only a comment", "# c", false},
        NoOpCase{"hash starting the command word", ":#c", false}, NoOpCase{"quoted command word", "\"true\"", false},
        NoOpCase{"dollar in double quotes", ": \"$HOME\"", false},
        NoOpCase{"back quote in double quotes", ": \"`touch x`\"", false},
        NoOpCase{"backslash in double quotes", ": \"a\\\"b\"", false},
        NoOpCase{"bang in double quotes", ": \"!x\"", false}, NoOpCase{"open double quote", ": \"a b", false},
        NoOpCase{"open single quote", ": 'a b", false}, NoOpCase{"quote across a line end", ": 'a\nb'", false},
        NoOpCase{"comment then a line end", ": # c\nfalse", false},
        NoOpCase{"dangling and before a comment", ": &&# c", false},
        NoOpCase{"bash startup file", ":", false, "-c", {{"BASH_ENV", "/tmp/x"}}},
        NoOpCase{"posix startup file", ":", false, "-c", {{"ENV", "/tmp/x"}}},
        NoOpCase{"shell options", ":", false, "-c", {{"SHELLOPTS", "xtrace"}}},
        NoOpCase{"bash options", ":", false, "-c", {{"BASHOPTS", "extglob"}}},
        NoOpCase{"exported function", ":", false, "-c", {{"BASH_FUNC_true%%", "() { false; }"}}},
        NoOpCase{"environment past one argument", ":", false, "-c", {{"BIG", std::string(200000, 'x')}}}),
    [](const ::testing::TestParamInfo<NoOpCase>& info) { return case_name(info.param.name); });

// A recipe of no-op lines, answered without a shell, leaves .SHELLSTATUS at 0 after
// a failed line; with the process limit at 0 the guard stops only the line
// that starts a process.
TEST(Recipes, NoOpLinesSkipTheGuardAndSetShellStatus)
{
    TestFolder folder;
    folder.write("Makefile", "all:\n\t-@exit 4\n\t@:\n\t@true ; : done\n"
                             "guarded:\n\t@:\n\ttouch ran\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("all"), 0);
    EXPECT_EQ(run.run().expand("$(.SHELLSTATUS)"), "0");
    // The limit is lowered only now because "exit 4" in the first recipe needs a real shell and
    // would have been stopped by the guard.
    run.context().run_settings.process_limit = 0;
    EXPECT_THROW(run.update("guarded"), TooManyProcesses);
    EXPECT_FALSE(exists(folder, "ran"));
}

struct FileTestCase {
    const char* name;
    const char* line;
    // True only if the line reads as a plain or-list and its file test also holds in the prepared
    // folder.
    bool is_passed;
};

class FileTestLines : public ::testing::TestWithParam<FileTestCase> {};

// An or-list taken for one that its file test ends must be one that bash
// ends with 0 and no output (the rest would fail or write); the others
// must not be taken.
TEST_P(FileTestLines, AreThoseBashEndsAtThePassedTest)
{
    const FileTestCase& c = GetParam();
    TestFolder folder;
    folder.write("present", "p");
    folder.write("dir/inside", "i");
    // Both links have relative targets, which are resolved from the folder that holds the link.
    // create_symlink does not ask whether the target exists, so "dangling" can be made this way.
    std::filesystem::create_symlink("present", folder.file("link"));
    std::filesystem::create_symlink("missing", folder.file("dangling"));
    std::optional<std::vector<PlainCommand>> or_list = read_plain_or_list(c.line);
    // An empty optional means that the line is no plain or-list; the && keeps it from being
    // dereferenced. A refused case may fail at either step, and the test does not tell which.
    EXPECT_EQ(or_list && is_passed_file_test(*or_list, folder.path()), c.is_passed);
    if (c.is_passed) {
        ChildResult result = run_bash_line("-c", c.line, {{"PATH", "/usr/bin:/bin"}}, folder.path());
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.standard_output, "");
        EXPECT_EQ(result.standard_error, "");
        EXPECT_FALSE(exists(folder, "ran"));
    }
}

// "||" and "&&" have equal rank in bash and group from the left, so in "test -f present || false
// && touch ran" the passed test skips false but touch still runs; such a line may not end at its
// test. /dev/null exists but is no regular file, so -f fails for it. "touch $(ran)" would never be
// expanded after a passed test, and is refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Table, FileTestLines,
    ::testing::Values(
        FileTestCase{"present file", "test -f present || touch ran", true},
        FileTestCase{"several alternatives", "test -f present || touch ran || false", true},
        FileTestCase{"absolute path and a comment", "test -f /etc/passwd || touch ran # c", true},
        FileTestCase{"link to a file", "test -f link || touch ran", true},
        FileTestCase{"quoted operand", "test -f 'present' || touch ran", true},
        FileTestCase{"folder", "test -f dir || touch ran", false},
        FileTestCase{"missing file", "test -f missing || touch ran", false},
        FileTestCase{"dangling link", "test -f dangling || touch ran", false},
        FileTestCase{"device", "test -f /dev/null || touch ran", false},
        FileTestCase{"test alone", "test -f present", false},
        FileTestCase{"and list", "test -f present && touch ran", false},
        FileTestCase{"or then and", "test -f present || false && touch ran", false},
        FileTestCase{"or then sequence", "test -f present || false; touch ran", false},
        FileTestCase{"dangling or", "test -f present ||", false},
        FileTestCase{"pipe", "test -f present | touch ran", false},
        FileTestCase{"other test", "test -d dir || touch ran", false},
        FileTestCase{"negated test", "test ! -f missing || touch ran", false},
        FileTestCase{"quoted command word", "'test' -f present || touch ran", false},
        FileTestCase{"expansion in the rest", "test -f present || touch $(ran)", false},
        FileTestCase{"expansion in the operand", "test -f $F || touch ran", false}),
    [](const ::testing::TestParamInfo<FileTestCase>& info) { return case_name(info.param.name); });

// automake's "test -f config.h || $(MAKE) stamp-h1" starts no process once
// config.h is there; when it is not, bash runs the line as always.
TEST(Recipes, APassedFileTestEndsItsOrListWithoutAShell)
{
    TestFolder folder;
    folder.write("config.h", "#define X 1\n");
    folder.write("Makefile", "all:\n\t@test -f config.h || touch ran\n"
                             "missing:\n\t@test -f nothing.h || touch ran\n");
    GoalUpdate run(folder.path());
    // With the limit at 0 a started process would make the update throw, so the 0 returned for
    // "all" shows that none was started.
    run.context().run_settings.process_limit = 0;
    EXPECT_EQ(run.update("all"), 0);
    EXPECT_EQ(run.run().expand("$(.SHELLSTATUS)"), "0");
    EXPECT_FALSE(exists(folder, "ran"));
    EXPECT_THROW(run.update("missing"), TooManyProcesses);
    // The lowered limit belongs to the context of the first run. This second one starts without
    // it, so bash can run the line and touch makes the file.
    GoalUpdate again(folder.path());
    EXPECT_EQ(again.update("missing"), 0);
    EXPECT_TRUE(exists(folder, "ran"));
}

// $(shell mkdir -p ...) makes its folders itself and gives nothing; a step
// that fails leaves the command to bash, which reports it once.
TEST(InPlaceLine, ShellFunctionFoldersAreMadeInPlace)
{
    LogCapture log;
    TestFolder folder;
    folder.write("present", "p");
    // ":=" expands its value while the makefile is read, so the folders and the stamp appear
    // without a target being updated. The second mkdir must fail because "present" is a file and
    // cannot hold a folder.
    folder.write("Makefile", "made := [$(shell mkdir -p obj/a obj/b && touch obj/stamp)]\n"
                             "failed := [$(shell mkdir -p present/sub)]\nall:\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.run().expand("$(made)$(failed)"), "[][]");
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("obj/a")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("obj/b")));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.file("obj/stamp")));
    // A count of 2 would mean that the attempt in place had reported the failure too, before bash
    // did.
    EXPECT_EQ(log.count("mkdir: cannot create directory"), 1U);
}

// Much output on both streams at once cannot block the child.
TEST(ChildProcess, ReadsBothStreamsWithoutDeadLock)
{
    ChildRequest request;
    // Each stream carries far more than a pipe holds, so a reader that emptied one stream to its
    // end before turning to the other would leave the child blocked in a write. The closing cat
    // reads standard input to its end; it finishes within the time-out only if the child is given
    // an input that ends.
    request.argv = {"/bin/bash", "-c", "head -c 3000000 /dev/zero; head -c 3000000 /dev/zero >&2; cat"};
    request.timeout = std::chrono::seconds(20);
    ChildResult result = run_child(request);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_output.size(), 3000000U);
    EXPECT_EQ(result.standard_error.size(), 3000000U);
}

// A dry run's mkdir -p and touch lines done in place: a line is taken only
// when bash running it would leave the same tree (compared file by file,
// with types and modes, against bash in a twin folder), a failing step
// hands the whole line to bash, and a dry run takes such lines without
// starting a process.

// Every path below the folder with its type and mode.
std::map<std::string, std::string> tree_of(const std::string& root)
{
    // Keys are paths relative to the root, so trees below two different roots can be compared
    // directly. Times are left out, since the twins are filled at different moments, and of a
    // file's content only the size is kept.
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::string kind = S_ISDIR(info.st_mode) ? "folder" : S_ISREG(info.st_mode) ? "file" : "other";
        // The mode is masked to the permission, set-id and sticky bits and written in decimal: a
        // folder with mode 0755 becomes "folder 493 0". A folder's size is set to 0 because it
        // depends on the file system.
        tree[std::filesystem::relative(entry.path(), root).string()] =
            kind + " " + std::to_string(info.st_mode & 07777) + " " + std::to_string(S_ISREG(info.st_mode) ? info.st_size : 0);
    }
    return tree;
}

struct InPlaceCase {
    const char* name;
    const char* line;
    bool taken;
    const char* option = "-c";
    // PATH has to be given, since the line is taken only if the search through PATH ends at the
    // expected program.
    Environment environment = {{"PATH", "/usr/local/bin:/usr/bin:/bin"}};
};

class InPlaceLines : public ::testing::TestWithParam<InPlaceCase> {};

// Each twin folder holds a file "present" and a folder "there".
void lay_out_twin(const TestFolder& folder)
{
    folder.write("present", "p");
    folder.make_folder("there");
}

TEST_P(InPlaceLines, AreTakenOnlyWhereBashWouldLeaveTheSameTree)
{
    const InPlaceCase& c = GetParam();
    TestFolder mine;
    lay_out_twin(mine);
    std::optional<InPlaceLine> line = InPlaceLine::plan(c.line, c.option, c.environment, mine.path());
    // A fatal check, so that a line wrongly refused ends the test here and the empty optional is
    // not used below.
    ASSERT_EQ(line.has_value(), c.taken);
    if (!c.taken) {
        return;
    }
    EXPECT_TRUE(line->run());
    // bash gets a second folder with the same start. In the first one it would find everything
    // made already, and the comparison would prove nothing.
    TestFolder theirs;
    lay_out_twin(theirs);
    ChildResult result = run_bash_line(c.option, c.line, c.environment, theirs.path());
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(tree_of(mine.path()), tree_of(theirs.path()));
}

// "deep//er/./x/../y" leaves x behind as well as y, because mkdir -p has to make x before it can
// step back out of it. The last entry of "/usr/bin:" is empty and means the current folder, but
// touch is found before it. Among the refused lines, -v would print, -m would change the mode, and
// a "~" in PATH is expanded by bash during its search.
INSTANTIATE_TEST_SUITE_P(
    Table, InPlaceLines,
    ::testing::Values(
        InPlaceCase{"one folder", "mkdir -p obj", true},
        InPlaceCase{"parents and several", "mkdir -p a/b/c d/ there/e", true},
        InPlaceCase{"long option and a stamp", "mkdir --parents x && touch x/stamp present", true},
        InPlaceCase{"options repeated and sequences", "touch s1; mkdir -p -p deep//er/./x/../y ;", true},
        InPlaceCase{"quoted words and a comment", "mkdir -p 'with blank'/x \"q\" # c", true},
        InPlaceCase{"folder there already", "mkdir -p there .", true},
        InPlaceCase{"empty entry of PATH last", "touch t", true, "-c", {{"PATH", "/usr/bin:"}}},
        InPlaceCase{"without -p", "mkdir obj", false}, InPlaceCase{"no operand", "mkdir -p", false},
        InPlaceCase{"touch alone", "touch", false}, InPlaceCase{"mode option", "mkdir -p -m 700 x", false},
        InPlaceCase{"verbose", "mkdir -pv x", false}, InPlaceCase{"touch option", "touch -d yesterday x", false},
        InPlaceCase{"operand after --", "touch -- x", false}, InPlaceCase{"or list", "mkdir -p x || true", false},
        InPlaceCase{"expansion", "mkdir -p $X", false}, InPlaceCase{"redirection", "mkdir -p x > log", false},
        InPlaceCase{"tilde", "mkdir -p ~/x", false}, InPlaceCase{"glob", "touch *", false},
        InPlaceCase{"other command", "mkdir -p x && cp present y", false},
        InPlaceCase{"quoted command word", "\"mkdir\" -p x", false},
        InPlaceCase{"path to the program", "/bin/mkdir -p x", false},
        InPlaceCase{"shell flags", "mkdir -p x", false, "-ec"},
        InPlaceCase{"no PATH", "mkdir -p x", false, "-c", {}},
        InPlaceCase{"PATH without the command", "mkdir -p x", false, "-c", {{"PATH", "/nowhere"}}},
        InPlaceCase{"PATH entry bash expands", "touch t", false, "-c", {{"PATH", "~/bin:/usr/bin"}}},
        InPlaceCase{"bash startup file", "mkdir -p x", false, "-c",
                    {{"PATH", "/usr/bin:/bin"}, {"BASH_ENV", "/tmp/x"}}}),
    [](const ::testing::TestParamInfo<InPlaceCase>& info) { return case_name(info.param.name); });

// Another mkdir first on PATH is that one's to run, not the system's.
TEST(InPlaceLine, IsNotTakenWhenPathFindsAnotherProgramFirst)
{
    TestFolder folder;
    folder.write("tools/mkdir", "#!/bin/sh\n");
    ::chmod(folder.file("tools/mkdir").c_str(), 0755);
    folder.write("plain/touch", "not executable");
    // For mkdir the search passes "plain", which has none, and stops at the executable in "tools",
    // a relative entry that counts from the work folder. For touch it passes the file in "plain"
    // and finds nothing in "tools", so it ends in /usr/bin.
    Environment environment = {{"PATH", folder.file("plain") + ":tools:/usr/bin"}};
    EXPECT_FALSE(InPlaceLine::plan("mkdir -p x", "-c", environment, folder.path()).has_value());
    // A file that is not executable is passed over, as bash passes it.
    EXPECT_TRUE(InPlaceLine::plan("touch x", "-c", environment, folder.path()).has_value());
}

// A step that fails ends run() with false: the caller hands the line to bash.
TEST(InPlaceLine, StopsAtTheFirstFailingStep)
{
    TestFolder folder;
    lay_out_twin(folder);
    Environment environment = {{"PATH", "/usr/bin:/bin"}};
    // Both lines can be planned; it is carrying them out that fails. In the second, "ok" is
    // already made when "touch there" meets a folder and gives up. bash can still be handed the
    // whole line, because mkdir -p accepts a folder that exists.
    for (const char* line : {"mkdir -p present/sub", "mkdir -p ok; touch there"}) {
        std::optional<InPlaceLine> planned = InPlaceLine::plan(line, "-c", environment, folder.path());
        ASSERT_TRUE(planned.has_value()) << line;
        EXPECT_FALSE(planned->run()) << line;
    }
}

// Under -n a discovery line of mkdir -p and touch starts no process, so the
// guard, at 0 here, has nothing to count; a failing one goes to bash, whose
// status and message the run keeps.
TEST(InPlaceLine, DryRunDiscoveryLinesStartNoProcessUnlessAStepFails)
{
    LogCapture log;
    TestFolder folder;
    folder.write("present", "p");
    // Recipes see only exported variables, so PATH is exported here: without it the lines could
    // not be taken in place.
    folder.write("Makefile", "export PATH = /usr/bin:/bin\nall:\n\tmkdir -p obj/lib\n\ttouch obj/stamp\n"
                             "fails:\n\tmkdir -p present/sub\n");
    {
        GoalUpdate run(folder.path(), true);
        run.context().run_settings.process_limit = 0;
        EXPECT_EQ(run.update("all"), 0);
        EXPECT_TRUE(std::filesystem::is_directory(folder.file("obj/lib")));
        EXPECT_TRUE(std::filesystem::is_regular_file(folder.file("obj/stamp")));
        // The step fails in place, the line goes on to bash, and the guard stops it there. The
        // exception is thus the sign that a process was about to start.
        EXPECT_THROW(run.update("fails"), TooManyProcesses);
    }
    GoalUpdate run(folder.path(), true);
    // Without the lowered limit bash runs the line and mkdir fails with 1. The update returns 0 by
    // the rule for mkdir and touch lines, while .SHELLSTATUS keeps the 1.
    EXPECT_EQ(run.update("fails"), 0);
    EXPECT_EQ(run.run().expand("$(.SHELLSTATUS)"), "1");
    // The capture spans both runs, so a single message also shows that the first run, stopped by
    // the guard, wrote none.
    EXPECT_EQ(log.count("mkdir: cannot create directory"), 1U);
}

}  // namespace
}  // namespace recipe_loom::testing

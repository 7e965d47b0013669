/*
 * The programs the shim starts: LD_PRELOAD without the shim's own entry,
 * the command runner (blocks, no preload, standard input, SIGCHLD ignored
 * by the traced program), the forward and backward tools (at most five,
 * the shim's entry removed and other preloads kept, the command id and the
 * arguments), the output tool with awkward names, the detached default
 * command and the Debian strip list.
 */
#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child/zul_cmd_runner.h"
#include "child/zul_parent_env.h"
#include "child/zul_follow_tools.h"
#include "child/zul_preload.h"
#include "child/zul_shell_line.h"
#include "child/zul_strip_list.h"
#include "child_run.h"
#include "config/zul_config.h"
#include "process/zul_reset.h"
#include "trace/zul_trace_record.h"
#include "util/zul_text.h"

// Checks what child programs receive from the shim: their environment, arguments and standard
// input. Most tests write small shell scripts into a temporary directory, name them in ZUL_TRACE_
// variables, call one function of the shim and read the file the script left. The variables, the
// program name and the configuration belong to the whole test process, so the ZulChildren fixture
// saves or clears them around each test. Tables of cases drive the tests that only compare texts
// or lists.
extern char** environ;

namespace {

// Polls up to 400 times with 5 ms between, about two seconds in all, for files written by
// processes the test cannot wait for.
bool wait_for_file(const std::string& path)
{
    for (int i = 0; i < 400; ++i) {
        if (access(path.c_str(), F_OK) == 0) {
            return true;
        }
        usleep(5000);
    }
    return false;
}

/* A real library to keep in LD_PRELOAD beside the shim. */
std::string faketime_library()
{
    // The same library under the directories of two architectures; the first readable one is
    // taken, and an empty result lets the test that needs it fail with a clear message.
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                             "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1"}) {
        if (access(path, R_OK) == 0) {
            return path;
        }
    }
    return "";
}

// value is the LD_PRELOAD text given, kept the text expected back.
struct PreloadCase {
    const char* title;
    const char* value;
    const char* kept;
};

// GoogleTest finds this by its name and parameter types and prints the title instead of the raw
// bytes of the struct.
void PrintTo(const PreloadCase& c, std::ostream* os) { *os << c.title; }

class ZulPreloadScrub : public ::testing::TestWithParam<PreloadCase> {};

TEST_P(ZulPreloadScrub, RemovesOnlyTheShim)
{
    char* kept = zul_preload_without_shim(GetParam().value);
    // Even a list with nothing left gives an allocated empty text, not null.
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept, GetParam().kept);
    free(kept);
}

const PreloadCase kPreloadCases[] = {
    {"ThreeEntries", "/opt/a.so /opt/lib/libzul_env.so /opt/b.so", "/opt/a.so /opt/b.so"},
    {"Colons", "/usr/lib/x86_64-linux-gnu/bear/libexec.so:/opt/libzul_env.so", "/usr/lib/x86_64-linux-gnu/bear/libexec.so"},
    {"Alone", "libzul_env.so", ""},
    {"ShortName", "zul_env.so", ""},
    {"Twice", "libzul_env.so:/x/libfakeroot.so libzul_env.so", "/x/libfakeroot.so"},
    {"LookAlikesStay", "/opt/libzul_env.so.bak /opt/mylibzul_env.so", "/opt/libzul_env.so.bak /opt/mylibzul_env.so"},
    {"ExtraSeparators", "  a.so::\tb.so  ", "a.so b.so"},
    {"Empty", "", ""},
};
// The titles become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Values, ZulPreloadScrub, ::testing::ValuesIn(kPreloadCases),
                         [](const auto& info) { return std::string(info.param.title); });

/* Keeps the test process's environment and configuration as they were. */
class ZulChildren : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = make_temp_dir("zul_child");
        saved_name_ = program_invocation_short_name;
        const char* preload = getenv("LD_PRELOAD");
        // An unset variable and an empty one are different states, and the flag lets TearDown
        // restore the right one.
        had_preload_ = preload != nullptr;
        saved_preload_ = had_preload_ ? preload : "";
    }
    void TearDown() override
    {
        for (const char* name : {"ZUL_TRACE_BUILDLIST", "ZUL_TRACE_TOOLNAME", "ZUL_TRACE_BACKWARD_TOOLNAME",
                                 "ZUL_TRACE_OUTPUT_TOOLNAME"}) {
            unsetenv(name);
        }
        if (had_preload_) {
            setenv("LD_PRELOAD", saved_preload_.c_str(), 1);
        } else {
            unsetenv("LD_PRELOAD");
        }
        // The pointer may still lead into name_, which dies with the fixture, so it has to go back
        // to the saved name here.
        program_invocation_short_name = saved_name_;
        zul_reset_state();
        remove_tree(dir_);
    }

    /* Loads the configuration for a program named gcc. */
    void configure_as_gcc()
    {
        // program_invocation_short_name keeps only a pointer, so the text lives in a member and
        // not in a local. Tests set their ZUL_TRACE_ variables before this call, because the
        // configuration is loaded anew here.
        name_ = "gcc";
        program_invocation_short_name = name_.data();
        zul_reset_cfg();
        get_zul_cfg();
    }

    /* A tool script that writes its arguments (one per line) and its
     * LD_PRELOAD into <dir>/<name>.out. */
    std::string tool(const std::string& name)
    {
        std::string path = dir_ + "/" + name;
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete before anyone runs it. ${LD_PRELOAD-unset} without a colon prints "unset" only
        // for a missing variable; one that is set but empty prints nothing, and the tests below
        // tell the two apart.
        std::ofstream(path) << "#!/bin/sh\n"
                            << "{ printf 'preload=%s\\n' \"${LD_PRELOAD-unset}\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                            << " > '" << path << ".out'\n";
        chmod(path.c_str(), 0755);
        return path;
    }

    std::string dir_;
    std::string name_;
    char* saved_name_ = nullptr;
    bool had_preload_ = false;
    std::string saved_preload_;
};

// One environment given by a caller and the one its child should get. For an id of 0 the child
// list is not looked at, since the given pointer itself must come back.
struct ParentEnvCase {
    const char* title;
    int32_t id;
    std::vector<std::string> given;
    bool null_envp;  // the caller passes no environment at all
    std::vector<std::string> child;
};

void PrintTo(const ParentEnvCase& c, std::ostream* os) { *os << c.title; }

class ZulParentEnv : public ::testing::TestWithParam<ParentEnvCase> {
protected:
    // The command id outlives a test, so it goes back to 0, the value for no command.
    void TearDown() override { zul_parent_env_set_id(0); }
};

TEST_P(ZulParentEnv, ChildGetsTheCommandIdWhateverItsEnvironmentSays)
{
    const ParentEnvCase& c = GetParam();
    zul_parent_env_set_id(c.id);
    std::vector<char*> given;
    for (const std::string& entry : c.given) {
        // The pointers lead into the strings of the test parameter, which stay in place for the
        // whole test.
        given.push_back(const_cast<char*>(entry.c_str()));
    }
    given.push_back(nullptr);
    char* const* envp = c.null_envp ? nullptr : given.data();
    // The caller supplies the array for the child's environment, and zul_parent_env_slots tells
    // how large it must be.
    std::vector<char*> slots(zul_parent_env_slots(envp));
    char* const* child = zul_parent_env_for_child(envp, slots.data());
    if (c.id <= 0) {
        // Compares the pointers, not the contents: no new array may be used here.
        EXPECT_EQ(child, envp) << "without a command the environment goes through as given";
        return;
    }
    std::vector<std::string> got;
    for (size_t i = 0; child[i] != nullptr; ++i) {
        // Stops the walk before it leaves the array if more entries were written than slots were
        // promised.
        ASSERT_LT(i, slots.size());
        got.emplace_back(child[i]);
    }
    EXPECT_EQ(got, c.child);
}

// The new id takes the place of the first old one and later ones vanish: ID=1, A=1, ID=2 with id 9
// becomes ID=9, A=1. Without an old one it goes to the end. Only the exact name followed by '='
// counts, so ZUL_PCOMMAND_IDX=1 and a bare ZUL_PCOMMAND_ID pass through.
const ParentEnvCase kParentEnvCases[] = {
    {"NoCommand", 0, {"A=1", "ZUL_PCOMMAND_ID=4"}, false, {}},
    {"StaleIdReplacedInPlace", 17, {"A=1", "ZUL_PCOMMAND_ID=4", "B=2"}, false, {"A=1", "ZUL_PCOMMAND_ID=17", "B=2"}},
    {"MissingIdAdded", 17, {"A=1"}, false, {"A=1", "ZUL_PCOMMAND_ID=17"}},
    {"RepeatedIdKeptOnce", 9, {"ZUL_PCOMMAND_ID=1", "A=1", "ZUL_PCOMMAND_ID=2"}, false, {"ZUL_PCOMMAND_ID=9", "A=1"}},
    {"SimilarNamesKept", 9, {"ZUL_PCOMMAND_IDX=1", "ZUL_PCOMMAND_ID"}, false,
     {"ZUL_PCOMMAND_IDX=1", "ZUL_PCOMMAND_ID", "ZUL_PCOMMAND_ID=9"}},
    {"EmptyEnvironment", 3, {}, false, {"ZUL_PCOMMAND_ID=3"}},
    {"NullEnvironment", 3, {}, true, {"ZUL_PCOMMAND_ID=3"}},
    {"LargestId", 2147483647, {}, false, {"ZUL_PCOMMAND_ID=2147483647"}},
};

INSTANTIATE_TEST_SUITE_P(Environments, ZulParentEnv, ::testing::ValuesIn(kParentEnvCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(ZulChildren, RecoverLdPreloadEditsTheProcessEnvironment)
{
    setenv("LD_PRELOAD", "/opt/a.so /opt/lib/libzul_env.so", 1);
    zul_recover_ldpreload();
    EXPECT_STREQ(getenv("LD_PRELOAD"), "/opt/a.so");
    setenv("LD_PRELOAD", "/opt/lib/libzul_env.so", 1);
    zul_recover_ldpreload();
    // When the shim was the only entry, the variable is removed and not left empty.
    EXPECT_EQ(getenv("LD_PRELOAD"), nullptr);
}

// The result tells how the block was filled: 1 when the output reaches the full size, 0 when it is
// shorter, -1 when the program cannot be started.
TEST_F(ZulChildren, RunnerReadsOneBlockOfOutput)
{
    char buffer[8] = {};
    const char* exact[] = {"/bin/echo", "-n", "12345678", nullptr};
    EXPECT_EQ(zul_get_cmd_callback_from_tmpfile(exact, buffer, sizeof buffer), 1);
    // Eight bytes of output fill the buffer and leave no room for a terminator, so the length is
    // given.
    EXPECT_EQ(std::string(buffer, 8), "12345678");
    const char* shorter[] = {"/bin/echo", "-n", "abc", nullptr};
    char small[8] = {};
    EXPECT_EQ(zul_get_cmd_callback_from_tmpfile(shorter, small, sizeof small), 0);
    EXPECT_STREQ(small, "abc");
    const char* missing[] = {"/no/such/program", nullptr};
    EXPECT_EQ(zul_get_cmd_callback_from_tmpfile(missing, small, sizeof small), -1);
}

// Unlike the tools further down, the runner's child loses the whole variable, /opt/a.so included,
// and its standard input is /dev/null.
TEST_F(ZulChildren, RunnerChildHasNoPreloadAndNoInput)
{
    const char* argv[] = {"/bin/sh", "-c", "printf '%s|' \"${LD_PRELOAD-unset}\"; readlink /proc/self/fd/0", nullptr};
    char out[256] = {};
    setenv("LD_PRELOAD", "/opt/a.so:/opt/libzul_env.so", 1);
    // The last byte is held back and stays zero from the initialiser, so the output can be
    // compared as a text.
    EXPECT_EQ(zul_get_cmd_callback_from_tmpfile(argv, out, sizeof out - 1), 0);
    EXPECT_STREQ(out, "unset|/dev/null\n");
}

TEST_F(ZulChildren, RunnerWorksInAProgramWithoutStandardInput)
{
    // The temporary file then becomes descriptor 0.
    int saved = dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    // A new descriptor takes the lowest free number, which is now 0.
    close(STDIN_FILENO);
    const char* argv[] = {"/bin/echo", "-n", "out", nullptr};
    char out[8] = {};
    int result = zul_get_cmd_callback_from_tmpfile(argv, out, sizeof out);
    // Standard input is put back before the checks, so a failing one cannot leave the later tests
    // without it.
    dup2(saved, STDIN_FILENO);
    close(saved);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(out, "out");
}

// While SIGCHLD is ignored the kernel reaps children by itself and a wait for them ends in ECHILD.
// The sleep delays the output, so a runner that did not really wait would read an empty file.
TEST_F(ZulChildren, RunnerWaitsEvenWhenTheProgramIgnoresSigchld)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved;
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &saved), 0);
    const char* argv[] = {"/bin/sh", "-c", "sleep 0.2; printf late", nullptr};
    char out[16] = {};
    int result = zul_get_cmd_callback_from_tmpfile(argv, out, 4);
    struct sigaction after;
    // One call restores the test's own handler and reports the one in force after the run.
    sigaction(SIGCHLD, &saved, &after);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::string(out, 4), "late");
    EXPECT_EQ(after.sa_handler, SIG_IGN);  // the program's choice is back
}

TEST_F(ZulChildren, SplitsToolListsOnBlanks)
{
    setenv("ZUL_TRACE_TOOLNAME", "  /a  /b /c /d /e /f", 1);
    // One slot more than the limit, for the end mark.
    char* list[ZUL_TOOL_LIST_MAX + 1];
    ASSERT_EQ(zul_split_env_2_list(list, "ZUL_TRACE_TOOLNAME", ZUL_TOOL_LIST_MAX), 0);
    std::vector<std::string> got;
    for (char** item = list; *item != nullptr; ++item) {
        got.emplace_back(*item);
    }
    // Only the texts are freed, because the array is on the stack.
    zul_free_str_list(list);
    // Six names were given and the limit is five, so /f is dropped.
    EXPECT_EQ(got, (std::vector<std::string>{"/a", "/b", "/c", "/d", "/e"}));
    // A variable holding only blanks gives the same result as a missing one.
    setenv("ZUL_TRACE_TOOLNAME", "   ", 1);
    EXPECT_EQ(zul_split_env_2_list(list, "ZUL_TRACE_TOOLNAME", ZUL_TOOL_LIST_MAX), 1);
    EXPECT_EQ(zul_split_env_2_list(list, "ZUL_NO_SUCH_VARIABLE", ZUL_TOOL_LIST_MAX), 1);
}

/* The forward and the backward tools: the same limits and environment. */
struct ToolDirection {
    // The title names the test, variable holds the tool list, and run is the function that starts
    // those tools.
    const char* title;
    const char* variable;
    void (*run)(int argc, char* const* argv, int cmd_id);
};

void PrintTo(const ToolDirection& d, std::ostream* os) { *os << d.title; }

// ZulChildren already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ZulToolDirection : public ZulChildren, public ::testing::WithParamInterface<ToolDirection> {};

TEST_P(ZulToolDirection, RunsAtMostFiveWithoutTheShim)
{
    std::string tools;
    for (int i = 1; i <= 6; ++i) {
        tools += tool("t" + std::to_string(i)) + "  ";
    }
    setenv("ZUL_TRACE_BUILDLIST", "make gcc", 1);
    setenv(GetParam().variable, tools.c_str(), 1);
    configure_as_gcc();
    const std::string kept = faketime_library();
    ASSERT_FALSE(kept.empty()) << "libfaketime (the faketime package) is needed";
    // Set after the configuration is loaded and removed once the tools have run, so that only the
    // run itself sees it. The kept entry has to exist, since the loader of each tool really tries
    // to load it.
    setenv("LD_PRELOAD", (kept + ":" + ZUL_ENV_LIBRARY).c_str(), 1);
    const char* argv[] = {"gcc", "-c", "it's a.c", nullptr};
    GetParam().run(3, const_cast<char* const*>(argv), 17);
    unsetenv("LD_PRELOAD");
    for (int i = 1; i <= 5; ++i) {
        // A tool gets the command id first and then the traced command with its own name. The
        // files are read without waiting, so run has to return only after its tools have finished.
        EXPECT_EQ(read_file(dir_ + "/t" + std::to_string(i) + ".out"), "preload=" + kept + "\n17\ngcc\n-c\nit's a.c\n")
            << "tool " << i;
    }
    EXPECT_NE(access((dir_ + "/t6.out").c_str(), F_OK), 0) << "a sixth tool ran";
}

const ToolDirection kDirections[] = {
    {"Forward", "ZUL_TRACE_TOOLNAME", zul_forward_build_command},
    {"Backward", "ZUL_TRACE_BACKWARD_TOOLNAME", zul_backward_build_command},
};
INSTANTIATE_TEST_SUITE_P(Tools, ZulToolDirection, ::testing::ValuesIn(kDirections),
                         [](const auto& info) { return std::string(info.param.title); });

// The program is gcc and the list names only make, so neither direction may act. On the backward
// side that shows as a null copy of the arguments.
TEST_F(ZulChildren, ToolsOnlyRunForTheBuildList)
{
    setenv("ZUL_TRACE_BUILDLIST", "make", 1);
    setenv("ZUL_TRACE_TOOLNAME", tool("fwd").c_str(), 1);
    setenv("ZUL_TRACE_BACKWARD_TOOLNAME", tool("back").c_str(), 1);
    configure_as_gcc();
    const char* argv[] = {"gcc", nullptr};
    zul_forward_build_command(1, const_cast<char* const*>(argv), 3);
    EXPECT_EQ(zul_copyargv_if_backcall_enable(1, const_cast<char* const*>(argv), 3), nullptr);
    EXPECT_NE(access((dir_ + "/fwd.out").c_str(), F_OK), 0);
}

TEST_F(ZulChildren, BackwardToolsGetTheSavedArguments)
{
    std::string back = tool("back1") + " " + tool("back2");
    setenv("ZUL_TRACE_BUILDLIST", "gcc", 1);
    setenv("ZUL_TRACE_BACKWARD_TOOLNAME", back.c_str(), 1);
    setenv("LD_PRELOAD", ZUL_ENV_LIBRARY, 1);
    configure_as_gcc();
    char arg0[] = "gcc";
    char arg1[] = "-o";
    char arg2[] = "a b";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    struct zul_arg_bak* copy = zul_copyargv_if_backcall_enable(3, argv, 0);
    ASSERT_NE(copy, nullptr);
    // Turns "a b" into "X b" in the original only. The tools must still print "a b", which proves
    // that the copy holds its own texts.
    arg2[0] = 'X';  // the program changes its arguments while it runs
    zul_backward_build_command(copy->argc, copy->argv, copy->cmd_id);
    zul_free_arg_bak(copy);
    unsetenv("LD_PRELOAD");
    for (const char* name : {"back1", "back2"}) {
        // The shim was the only preload entry, so the tools find the variable unset, and a command
        // id of 0 is passed on as it is.
        EXPECT_EQ(read_file(dir_ + "/" + name + ".out"), "preload=unset\n0\ngcc\n-o\na b\n") << name;
    }
}

TEST_F(ZulChildren, OutputToolGetsAnAwkwardNameAsOneArgument)
{
    std::string script = tool("outtool");
    // The name holds a quote, blanks, a command substitution, backquotes and a semicolon. Any of
    // them left unquoted would split the argument or run something.
    const std::string output = dir_ + "/it's a $(odd) `name`;.o";
    setenv("ZUL_TRACE_OUTPUT_TOOLNAME", (script + " --flag").c_str(), 1);
    setenv("LD_PRELOAD", "/opt/libzul_env.so", 1);
    zul_trace_output_tool(output.c_str());
    unsetenv("LD_PRELOAD");
    // The variable is set but empty here, unlike with the forward and backward tools. --flag
    // arrives as an argument of its own because the setting is a command text, not a single path.
    EXPECT_EQ(read_file(script + ".out"), "preload=\n--flag\n" + output + "\n");
}

TEST_F(ZulChildren, OutputToolNeedsAShortEnoughCommand)
{
    std::string script = tool("outtool");
    // Trailing blanks bring the setting to exactly 4097 characters, one too many; the 4096 below
    // are accepted. The command is the same in both cases, so the length alone decides.
    setenv("ZUL_TRACE_OUTPUT_TOOLNAME", (script + std::string(4097 - script.size(), ' ')).c_str(), 1);
    zul_trace_output_tool("x.o");
    EXPECT_NE(access((script + ".out").c_str(), F_OK), 0);
    setenv("ZUL_TRACE_OUTPUT_TOOLNAME", (script + std::string(4096 - script.size(), ' ')).c_str(), 1);
    zul_trace_output_tool("x.o");
    EXPECT_TRUE(wait_for_file(script + ".out"));
}

TEST_F(ZulChildren, ShellQuotingKeepsEveryCharacter)
{
    char* quoted = zul_shell_quote("a'b c");
    // The embedded quote comes out as the four characters '\'' between two quoted parts.
    EXPECT_STREQ(quoted, "'a'\\''b c'");
    free(quoted);
}

TEST_F(ZulChildren, DefaultCommandRunsDetached)
{
    const std::string mark = dir_ + "/mark";
    // The text is written under another name and then moved, so the mark appears only when
    // complete; wait_for_file looks for nothing but its existence. The sleep keeps the shell
    // running while the test checks for children.
    std::string command = "sleep 0.1; printf '%s' \"${LD_PRELOAD-unset}\" > '" + mark + ".tmp'; mv '" + mark +
                          ".tmp' '" + mark + "'";
    setenv("LD_PRELOAD", ZUL_ENV_LIBRARY, 1);
    zul_trace_cmd_default(command.c_str(), 1, "");
    // The command prints "unset" even so, because it received its environment when it was started.
    unsetenv("LD_PRELOAD");
    // No child of ours is left to wait for: the shell belongs to init.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    ASSERT_TRUE(wait_for_file(mark));
    EXPECT_EQ(read_file(mark), "unset");
    zul_trace_cmd_default("touch never", 0, "");
}

TEST_F(ZulChildren, StripListTakesNamesWholeAndMatchesDescriptions)
{
    ASSERT_EQ(system(("mkdir -p '" + dir_ + "/debian/pkg'").c_str()), 0);
    // Writes in binary mode, so the bytes reach the file unchanged.
    auto put = [&](const std::string& name, const std::string& content) {
        std::ofstream(dir_ + "/debian/pkg/" + name, std::ios::binary) << content;
    };
    put("libx.a", "!<arch>\n");
    put("x: archive.a", "!<arch>\n");                         // a colon and a blank in the name
    put("odd\nname.a", "!<arch>\n");                          // a line feed in the name
    // The length is given because the content holds NUL bytes, and the first of them would
    // otherwise end the string.
    put("de.mo", std::string("\xde\x12\x04\x95\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));
    put("archive notes.txt", "not an archive at all\n");      // only the description counts
    put("-x.a", "!<arch>\n");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The search starts at the current directory, which is why the paths expected below begin with
    // ./debian.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    struct zul_trace_cmd row = {};
    int result = zul_parse_dh_strip_cmd(&row);
    // The old directory is restored before result is checked, since a failed ASSERT leaves the
    // test at once.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(result, 0);
    ASSERT_NE(row.state.trace, nullptr);
    std::vector<std::string> pairs;
    for (const struct zul_trace_pair* pair = row.state.trace->pairs; pair != nullptr; pair = pair->next) {
        // Each file is input and output at the same time, as stripping changes it in place.
        EXPECT_STREQ(pair->in, pair->out);
        pairs.emplace_back(pair->in);
    }
    // A directory lists its files in no fixed order, so the names are sorted before they are
    // compared.
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs, (std::vector<std::string>{"./debian/pkg/-x.a", "./debian/pkg/de.mo", "./debian/pkg/libx.a",
                                               "./debian/pkg/odd\nname.a", "./debian/pkg/x: archive.a"}));
    // Only this flag is tested, and others may be set beside it.
    EXPECT_EQ(row.state.trace->flags & ZUL_TRACE_IN_PLACE, static_cast<uint32_t>(ZUL_TRACE_IN_PLACE));
    zul_free_trace_info(row.state.trace);
}

}  // namespace

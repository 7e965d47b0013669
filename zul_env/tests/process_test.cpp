/*
 * The start and end of a traced process, in-process: the masks of tar and
 * hostname, which programs are skipped and which row traces a program, the
 * configure and test ancestry decision, and a command recorded at start and
 * finished at exit against a real trace database (the parser is a stand-in
 * that fills the record as a real one would).
 */
#include <gtest/gtest.h>

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child_run.h"
#include "config/zul_config.h"
#include "parse/zul_parsers.h"
#include "parse_support.h"
#include "process/zul_ancestry.h"
#include "process/zul_linker_map.h"
#include "process/zul_reset.h"
#include "process/zul_tool_cfg.h"
#include "process/zul_trace_choice.h"
#include "process/zul_traced_command.h"
#include "record/zul_db_connection.h"
#include "record/zul_sqlite_api.h"
#include "trace/zul_trace_record.h"
#include "util/zul_text.h"

namespace {

/* An argument vector that owns its texts. */
class Args {
public:
    // Copies the words first and then builds the pointers, because the pointers lead into the
    // strings held here. It is not explicit, so a braced list of words turns into an Args inside
    // the case tables.
    Args(std::initializer_list<const char*> words) : words_(words.begin(), words.end()) { point(); }
    // A memberwise copy would take over pointers into the strings of the other object, which
    // dangle once that object is gone. The words are copied and the pointers built anew, so a case
    // can be copied out of the parameter tables.
    Args(const Args& other) : words_(other.words_) { point(); }
    // Assignment is ruled out for the same reason: the pointers would still lead into the strings
    // of the right-hand side.
    Args& operator=(const Args&) = delete;

    // Counts the words without the closing null of the vector.
    int argc() const { return static_cast<int>(words_.size()); }
    // The pointers stay valid as long as this object lives and may be written through, as with the
    // vector main receives.
    char** argv() { return argv_.data(); }

private:
    // Runs once per object, after words_ has its final size: it appends without clearing, and a
    // later growth of words_ would move the strings and leave the pointers behind.
    void point()
    {
        for (std::string& w : words_) {
            argv_.push_back(w.data());
        }
        // Keeps the rule that argv[argc] is null, for code that walks the vector without a count.
        argv_.push_back(nullptr);
    }

    std::vector<std::string> words_;
    std::vector<char*> argv_;
};

/* Loads the configuration of a program of that short name. */
class ZulProcessConfig : public ::testing::Test {
protected:
    // Undoes what a test and load() changed in the process, so that the next test in the same
    // program starts from a clean environment. The variables go before the state is reset.
    void TearDown() override
    {
        for (const char* name : {"ZUL_NAMELIST", "ZUL_TRACE_ENABLE", "ZUL_TRACE_WHITELIST", "ZUL_TRACE_MAP"}) {
            unsetenv(name);
        }
        // After load() the global points into name_, which dies with the fixture, so the saved
        // pointer has to go back first.
        program_invocation_short_name = saved_name_;
        zul_reset_state();
    }
    // A test sets its ZUL_ variables before this call, since the configuration is read here. The
    // reset comes between the new name and the reading, so nothing loaded under an earlier name is
    // kept and one test can load several programs in turn.
    void load(const char* name)
    {
        // The global is a plain char pointer, so the text is kept in the fixture and outlives the
        // argument of the caller.
        name_ = name;
        program_invocation_short_name = name_.data();
        zul_reset_state();
        get_zul_cfg();
    }

    std::string name_;
    // Taken while the fixture is constructed, before a test can call load().
    char* saved_name_ = program_invocation_short_name;
};

// One tar command line and the expected answer: 1 when it extracts, 0 when it does not.
struct TarCase {
    const char* title;
    Args args;
    int extracts;
};

// GoogleTest finds this by argument-dependent lookup and prints the title for a failing case;
// without it the message would show the raw bytes of the struct.
void PrintTo(const TarCase& c, std::ostream* os) { *os << c.title; }

class ZulTarCommand : public ::testing::TestWithParam<TarCase> {};

TEST_P(ZulTarCommand, ExtractionIsRecognised)
{
    // A copy, because GetParam gives a const reference and argv() needs an object it may hand out
    // for writing.
    TarCase c = GetParam();
    EXPECT_EQ(zul_parse_tar_command(c.args.argc(), c.args.argv()), c.extracts);
}

// The negative cases carry an x where it must not count: in the archive member xdir and in the
// long option --exclude=x. Only the key letters, with or without a dash, or the words --extract
// and --get make a line an extraction here.
INSTANTIATE_TEST_SUITE_P(
    Lines, ZulTarCommand,
    ::testing::Values(TarCase{"OldStyleKeys", {"tar", "xzf", "a.tgz"}, 1},
                      TarCase{"ShortOption", {"tar", "-C", "dir", "-xf", "a.tar"}, 1},
                      TarCase{"LongExtract", {"tar", "--extract", "--file=a.tar"}, 1},
                      TarCase{"LongGet", {"tar", "--get", "-f", "a.tar"}, 1},
                      TarCase{"Create", {"tar", "cf", "a.tar", "xdir"}, 0},
                      TarCase{"CreateWithOptions", {"tar", "-cf", "a.tar", "--exclude=x", "xdir"}, 0},
                      TarCase{"List", {"tar", "tvf", "a.tar"}, 0}),
    [](const auto& info) { return std::string(info.param.title); });

// The mask goes in as the configuration would hold it, and expected is the mask that must come
// back for this command line.
struct HostnameCase {
    const char* title;
    Args args;
    uint32_t mask;
    uint32_t expected;
};

void PrintTo(const HostnameCase& c, std::ostream* os) { *os << c.title; }

class ZulHostnameCommand : public ::testing::TestWithParam<HostnameCase> {};

TEST_P(ZulHostnameCommand, OptionsDecideTheFixedName)
{
    HostnameCase c = GetParam();
    EXPECT_EQ(zul_parse_hostname_command(c.args.argc(), c.args.argv(), c.mask), c.expected);
}

constexpr uint32_t kName = ZUL_KIND_HOSTNAME;

// The last option decides: -f then -i gives 0, while -a then -s keeps the name bit. In "-F -s" the
// second word is the file that belongs to -F, so it is not read as the short name option and the
// result is 0. A kept name drops the other bits, as ShortName shows by going in with the time bit
// and coming out without it. A mask without the name bit gives 0 even for -s.
INSTANTIATE_TEST_SUITE_P(
    Lines, ZulHostnameCommand,
    ::testing::Values(HostnameCase{"ShortName", {"hostname", "-s"}, kName | ZUL_KIND_TIME, kName},
                      HostnameCase{"Fqdn", {"hostname", "-f"}, kName, kName},
                      HostnameCase{"Addresses", {"hostname", "-I"}, kName, 0},
                      HostnameCase{"LastOptionWins", {"hostname", "-f", "-i"}, kName, 0},
                      HostnameCase{"AliasThenShort", {"hostname", "-a", "-s"}, kName, kName},
                      HostnameCase{"FileValueIsSkipped", {"hostname", "-F", "-s"}, kName, 0},
                      HostnameCase{"SettingTheName", {"hostname", "build-host"}, kName, 0},
                      HostnameCase{"NotListed", {"hostname", "-s"}, ZUL_KIND_TIME, 0}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(ZulProcessConfig, OnlyTarAndHostnameHaveTheirMasksChanged)
{
    // All three programs are listed, so each starts with the hostname bit and a change of the mask
    // can be seen.
    setenv("ZUL_NAMELIST", "hostname tar gcc", 1);
    for (const char* name : {"hostname", "tar", "gcc"}) {
        load(name);
        ASSERT_EQ(g_zul_cfg->prog[0].mask, kName) << name;
        // One line serves the three programs: -xf makes tar an extraction, and -i as the last
        // option makes hostname print addresses. Both masks must fall to 0, while gcc with the
        // same words keeps its own.
        Args args = {name, "-xf", "-i"};
        modify_build_tool_cfg(args.argc(), args.argv());
        EXPECT_EQ(g_zul_cfg->prog[0].mask, strcmp(name, "gcc") == 0 ? kName : 0u) << name;
    }
    // The loop ended with gcc loaded, so hostname is loaded afresh and starts from an unchanged
    // mask.
    load("hostname");
    Args bare = {"hostname"};
    modify_build_tool_cfg(bare.argc(), bare.argv());
    EXPECT_EQ(g_zul_cfg->prog[0].mask, kName) << "hostname without arguments keeps its mask";
}

struct SkipCase {
    const char* title;
    Args args;
    int skipped;
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.title; }

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ZulSkipTrace : public ZulProcessConfig, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(ZulSkipTrace, ShellLinesAndTheWhiteGroupAreNotTraced)
{
    SkipCase c = GetParam();
    // Both variables must be set before load(), which reads the configuration. With tracing left
    // off, the cases that expect 0 would fail.
    setenv("ZUL_TRACE_ENABLE", "yes", 1);
    setenv("ZUL_TRACE_WHITELIST", "mytool", 1);
    load(c.args.argv()[0]);
    EXPECT_EQ(zul_skip_trace(name_.c_str(), c.args.argc(), c.args.argv()), c.skipped);
}

// A shell line is skipped for sh only when a command text follows -c: "sh -c" alone gives 0, and
// so does the same line under bash. The grep case is skipped although this test does not list it,
// and mytool is skipped because the variable above names it.
INSTANTIATE_TEST_SUITE_P(
    Programs, ZulSkipTrace,
    ::testing::Values(SkipCase{"ShellLine", {"sh", "-c", "gcc -c a.c"}, 1},
                      SkipCase{"ShellWithoutLine", {"sh", "-c"}, 0},
                      SkipCase{"ShellScript", {"sh", "build.sh"}, 0},
                      SkipCase{"BashLine", {"bash", "-c", "gcc -c a.c"}, 0},
                      SkipCase{"WhiteGroup", {"grep", "-q", "x"}, 1},
                      SkipCase{"TraceWhiteList", {"mytool", "-o", "x"}, 1},
                      SkipCase{"Compiler", {"gcc", "-c", "a.c"}, 0}),
    [](const auto& info) { return std::string(info.param.title); });

// The gcc line that gives 0 in the table above must give 1 here, where ZUL_TRACE_ENABLE is not
// set.
TEST_F(ZulProcessConfig, NothingIsTracedWhileTracingIsOff)
{
    load("gcc");
    Args args = {"gcc", "-c", "a.c"};
    EXPECT_EQ(zul_skip_trace("gcc", args.argc(), args.argv()), 1);
}

struct RowCase {
    const char* name;
    const char* row;  // null: no row
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class ZulFindRow : public ZulProcessConfig, public ::testing::WithParamInterface<RowCase> {};

TEST_P(ZulFindRow, ToolNamesReachTheirRow)
{
    RowCase c = GetParam();
    // Each entry pairs a tool name with the row that traces it, so mycc must end at the row of
    // gcc.
    setenv("ZUL_TRACE_MAP", "mycc:gcc x86_64-linux-gnu-mylink:ld", 1);
    load(c.name);
    struct zul_trace_cmd* row = zul_find_trace_cmd(c.name);
    // EXPECT_STREQ takes two null pointers as equal and a null against a text as different, so the
    // cases without a row need no branch of their own.
    EXPECT_STREQ(row != nullptr ? row->name : nullptr, c.row);
}

// A target prefix and a version suffix are both dropped, so x86_64-linux-gnu-gcc-9 reaches gcc.
// Names that merely look like that keep their own row: the dash in eu-strip starts no suffix and
// the ending of ld.bfd stays.
INSTANTIATE_TEST_SUITE_P(Names, ZulFindRow,
                         ::testing::Values(RowCase{"gcc", "gcc"}, RowCase{"x86_64-linux-gnu-gcc-9", "gcc"},
                                           RowCase{"aarch64-linux-gnu-g++", "g++"}, RowCase{"gcc-12", "gcc"},
                                           RowCase{"clang-14", "clang"}, RowCase{"ld.bfd", "ld.bfd"},
                                           RowCase{"eu-strip", "eu-strip"},
                                           RowCase{"aarch64-linux-gnu-eu-strip", "eu-strip"},
                                           RowCase{"mycc", "gcc"}, RowCase{"python3", nullptr},
                                           RowCase{"make", nullptr}),
                         [](const auto& info) {
                             // GoogleTest does not accept dashes, dots or plus signs in a test
                             // name, so each such character becomes an underscore: ld.bfd turns
                             // into ld_bfd.
                             std::string title;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 // The cast keeps the argument in the range isalnum is defined
                                 // for, also where char is signed.
                                 title += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return title;
                         });

// One process as the ancestry decision sees it. AskParent is expected where its own words settle
// nothing, Yes for a configure or test run.
struct AncestryCase {
    const char* title;
    const char* comm;
    std::vector<const char*> argv;  // the words of its command line
    const char* make_goals;         // MAKECMDGOALS of its environment
    ZulAncestry expected;
};

void PrintTo(const AncestryCase& c, std::ostream* os) { *os << c.title; }

class ZulAncestryStep : public ::testing::TestWithParam<AncestryCase> {};

TEST_P(ZulAncestryStep, ConfigureAndTestRunsAreRecognised)
{
    // A reference is enough here, since the vector already holds const pointers; it also keeps the
    // array handed over below alive for the whole call.
    const AncestryCase& c = GetParam();
    // The fields are filled by position: short name, words, their count and the goals. A process
    // without words passes a count of 0, and its array must then not be read.
    const ZulProcessWords process = {c.comm, c.argv.data(), static_cast<int>(c.argv.size()), c.make_goals};
    EXPECT_EQ(zul_configure_or_test_step(process), c.expected);
}

// Most pairs differ in one detail. In "-j 2 check" the 2 belongs to -j and check is a goal,
// whereas in "-sC testsuite" the last letter of the cluster takes the next word as its folder. For
// shells the script counts, not an option value: "-o errexit configure" is a configure run, "-O
// configure run.sh" is not. The name dh_auto_configu is cut because Linux keeps 15 characters of a
// process name, so the full name has to come from the words.
INSTANTIATE_TEST_SUITE_P(
    Processes, ZulAncestryStep,
    ::testing::Values(
        // Test runs of the make family, whatever else make's arguments say.
        AncestryCase{"MakeCheck", "make", {"make", "check"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"MakeCheckAm", "make", {"make", "check-am"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"MakeJobsCheck", "make", {"make", "-j2", "check"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"MakeJobCountCheck", "make", {"make", "-j", "2", "check"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"MakeSilentCheck", "make", {"make", "-s", "check"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"SubMakeCheck", "make", {"/usr/bin/make", "-C", "lib", "V=1", "check-TESTS"}, nullptr,
                     ZulAncestry::Yes},
        AncestryCase{"GoalBeforeOptions", "gmake", {"gmake", "test", "-k"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"GoalAfterDashes", "make", {"make", "--", "check"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"GoalsInTheEnvironment", "make", {"make", "-j4"}, "all check", ZulAncestry::Yes},
        AncestryCase{"CmakeTest", "cmake", {"cmake", "test"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"CmakeTarget", "cmake", {"cmake", "--build", ".", "--target", "check"}, nullptr,
                     ZulAncestry::Yes},
        // Option values and variables are no goals.
        AncestryCase{"MakeWithOptions", "make", {"make", "-j8"}, nullptr, ZulAncestry::AskParent},
        AncestryCase{"DirectoryNamedTests", "make", {"make", "-C", "tests", "all"}, nullptr, ZulAncestry::AskParent},
        AncestryCase{"ClusterWithDirectory", "make", {"make", "-sC", "testsuite"}, nullptr, ZulAncestry::AskParent},
        AncestryCase{"MakefileNamedTest", "make", {"make", "--file", "test.mk", "-f", "check.mk"}, nullptr,
                     ZulAncestry::AskParent},
        AncestryCase{"GluedDirectory", "make", {"make", "-Ctests", "--directory=tests"}, nullptr,
                     ZulAncestry::AskParent},
        AncestryCase{"VariableNamedCheck", "make", {"make", "check=yes", "TESTS=a"}, nullptr, ZulAncestry::AskParent},
        AncestryCase{"CmakeBuildFolderNamedTest", "cmake", {"cmake", "--build", "test"}, nullptr,
                     ZulAncestry::AskParent},
        AncestryCase{"GoalsOfAnotherKind", "make", {"make"}, "all install", ZulAncestry::AskParent},
        AncestryCase{"MakeConfigure", "make", {"make", "configure"}, nullptr, ZulAncestry::AskParent},
        AncestryCase{"NoArguments", "make", {}, nullptr, ZulAncestry::AskParent},
        // Configure scripts, however they were started.
        AncestryCase{"ConfigureItself", "configure", {"/bin/sh", "./configure", "--prefix=/usr"}, nullptr,
                     ZulAncestry::Yes},
        AncestryCase{"ConfigGuess", "config.guess", {"/bin/sh", "../config.guess"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"ShellConfigure", "sh", {"sh", "../src/configure"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"BashConfigure", "bash", {"bash", "../configure", "--enable-shared"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"ConfigShellWithTrace", "bash", {"/bin/bash", "-x", "./configure"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"ShellWithOption", "sh", {"sh", "-o", "errexit", "configure"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"BashConfigStatus", "bash", {"bash", "./config.status"}, nullptr, ZulAncestry::Yes},
        AncestryCase{"PerlDhAutoConfigure", "perl", {"perl", "/usr/bin/dh_auto_configure"}, nullptr,
                     ZulAncestry::Yes},
        AncestryCase{"DhAutoConfigureRunDirectly", "dh_auto_configu", {"/usr/bin/perl", "-w",
                     "/usr/bin/dh_auto_configure", "--", "--prefix=/usr"}, nullptr, ZulAncestry::Yes},
        // Other scripts and command texts.
        AncestryCase{"ShellScript", "sh", {"sh", "build.sh"}, nullptr, ZulAncestry::AskParent},
        AncestryCase{"ShellCheckScript", "sh", {"sh", "check.sh"}, nullptr, ZulAncestry::AskParent},
        AncestryCase{"ScriptRunDirectly", "build.sh", {"/bin/sh", "./build.sh"}, nullptr, ZulAncestry::AskParent},
        AncestryCase{"ShellLineNamingConfigC", "sh", {"sh", "-c", "gcc -c lib/config.c"}, nullptr,
                     ZulAncestry::AskParent},
        AncestryCase{"ShellOptionValueNamedConfigure", "bash", {"bash", "-O", "configure", "run.sh"}, nullptr,
                     ZulAncestry::AskParent},
        AncestryCase{"PerlCommandText", "perl", {"perl", "-e", "print 1", "configure"}, nullptr,
                     ZulAncestry::AskParent},
        AncestryCase{"Sshd", "sshd", {}, nullptr, ZulAncestry::No}),
    [](const auto& info) { return std::string(info.param.title); });

// Process 1 has no ancestor worth asking, and 0 and -1 are no processes; the walk must end with 0
// for each.
TEST(ZulAncestryWalk, EndsAtTheTopOfTheTree)
{
    EXPECT_EQ(zul_is_configure_or_test_process(1), 0);
    EXPECT_EQ(zul_is_configure_or_test_process(0), 0);
    EXPECT_EQ(zul_is_configure_or_test_process(-1), 0);
}

// Four words go in, so the map option lands at index 4 and the null at index 5.
TEST(ZulLinkerMap, WidenedVectorEndsWithTheMapOptionAndANull)
{
    ScratchDir dir("zul_map");
    Args args = {"ld", "-o", "prog", "main.o"};
    char** widened = zul_add_ld_map_argument(args.argc(), args.argv(), dir.path().c_str(), 42);
    ASSERT_NE(widened, nullptr);
    for (int i = 0; i < args.argc(); ++i) {
        // Compares addresses, not texts: the widened vector shares the words of the old one
        // instead of copying them.
        EXPECT_EQ(widened[i], args.argv()[i]);
    }
    EXPECT_EQ(std::string(widened[4]), "-Map=" + dir.path() + "/42.map");
    EXPECT_EQ(widened[5], nullptr);
    // The option text and the vector are the allocations to release here; the other words belong
    // to args. The text goes first, because it is reached through the vector.
    free(widened[4]);
    free(widened);
    EXPECT_EQ(zul_add_ld_map_argument(args.argc(), args.argv(), (dir.path() + "/missing").c_str(), 42), nullptr)
        << "the linker would fail on a map it cannot write";
    // An id of 0 stands for a command without a row, so there is no name to give the map and the
    // vector is not widened.
    EXPECT_EQ(zul_add_ld_map_argument(args.argc(), args.argv(), dir.path().c_str(), 0), nullptr);
}

TEST(ZulLinkerMap, CopyIsRenamedIntoPlaceAndLeavesNothingElse)
{
    ScratchDir dir("zul_map");
    // The names given to the copy are relative, so the test relies on the scratch folder being the
    // working directory.
    dir.mkdir("maps");
    std::string text(10000, 'm');  // more than two blocks
    dir.write("own.map", text);
    dir.link("elsewhere", "maps/7.map");  // a planted link is replaced, not followed
    ASSERT_EQ(zul_copy_ld_map("own.map", "maps", 7), 0);
    struct stat st;
    // lstat looks at the entry itself; stat would follow a link that was left in place and hide
    // it.
    ASSERT_EQ(lstat("maps/7.map", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(read_file("maps/7.map"), text);
    // The link points to a file that does not exist. Writing through it would have created that
    // file.
    EXPECT_NE(access("elsewhere", F_OK), 0);
    EXPECT_EQ(zul_copy_ld_map("missing.map", "maps", 8), -1);
    // The -A option also shows dot files, so a temporary file left by the good copy or by the
    // failed one for id 8 would appear in the list.
    ChildResult listing = run_plain({"ls", "-A", dir.path() + "/maps"});
    EXPECT_EQ(listing.out, "7.map\n");
}

/* A traced command against a real trace database. */
class ZulTracedCommand : public ::testing::Test {
protected:
    // The order matters: the output path must be in the environment before it is taken, and the
    // library bound and the path known before the database is opened. The assertions stop a test
    // whose database is not ready.
    void SetUp() override
    {
        zul_reset_state();
        ASSERT_TRUE(db_.ok());
        setenv("ZUL_TRACE_OUTPUT", db_.path().c_str(), 1);
        ASSERT_EQ(zul_bind_sqlite_library(&g_handle), 0);
        ASSERT_TRUE(zul_take_trace_output());
        ASSERT_EQ(zul_open_sqlite(), 0);
        // An id inherited from the environment of the test program would otherwise be recorded as
        // the parent.
        unsetenv("ZUL_PCOMMAND_ID");
        row_.name = "tool";
        row_.parse = &ZulTracedCommand::parse;
        // The parser settings are static and keep the value of the previous test, so they are set
        // back here.
        g_parse_mode = ParseMode::Normal;
        g_output = "out.o";
    }
    // The row belongs to the fixture, so what a parser hung on it is released here, before the
    // state is reset. Most tests leave the two map texts null, which free accepts.
    void TearDown() override
    {
        zul_reset_tool_table();
        zul_free_trace_info(row_.state.trace);
        free(row_.state.ld_map_dir);
        free(row_.state.user_map_file);
        zul_reset_state();
        unsetenv("ZUL_TRACE_OUTPUT");
        unsetenv("ZUL_PCOMMAND_ID");
    }

    enum class ParseMode { Normal, OutOfMemory };

    /* The stand-in parser: the input in.c, the output g_output. */
    static int parse(int, char**, struct zul_trace_cmd* row)
    {
        struct zul_trace_info* info = zul_init_trace_info(row, g_output);
        zul_append_trace_file(&info->inputs, "in.c", 0);
        // The failure is only noted and the parser still returns 0, so the caller has to learn of
        // it from the note and not from the result.
        if (g_parse_mode == ParseMode::OutOfMemory) {
            zul_note_alloc_failure();
        }
        return 0;
    }

    /* Start and end of the command, the output written in between. */
    void run_command(Args args)
    {
        zul_trace_command(args.argc(), args.argv(), &row_);
        // The end of the trace receives no row as an argument, so the global must point to this
        // one before it runs.
        g_zul_trace_cmd = &row_;
        // The start of the run time is taken here, after the command was recorded and before its
        // output is written.
        zul_take_time(&row_.state.timing.run_start_sec, &row_.state.timing.run_start_usec);
        // The output must exist by the time the end of the trace looks at it.
        dir_.write(g_output, "object\n");
        zul_trace_fini(ZulExitRoad::Exit);
    }

    // These are static because the parser is a plain function pointer without access to the
    // fixture, and because the library handle is shared by the tests of the program.
    static inline void* g_handle = nullptr;
    static inline ParseMode g_parse_mode = ParseMode::Normal;
    static inline const char* g_output = "out.o";

    // The database path is built from this folder, so the folder is declared first; members are
    // destroyed in reverse order, which lets go of the database before the folder.
    ScratchDir dir_{"zul_process"};
    TraceDbFile db_{dir_.path() + "/trace.db"};
    struct zul_trace_cmd row_ = {};
};

TEST_F(ZulTracedCommand, CommandFilesAndRunTimeAreRecorded)
{
    dir_.write("in.c", "int x;\n");
    setenv("ZUL_PCOMMAND_ID", "0", 1);
    ::testing::internal::CaptureStderr();
    run_command({"/bin/true", "-c", "in.c", "-o", "out.o"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(db_.one("SELECT command || ' ' || parent_id FROM build_command_table"), "/bin/true -c in.c -o out.o 0");
    // The id is read back instead of assumed, and the later checks are built from it.
    const std::string id = db_.one("SELECT id FROM build_command_table");
    EXPECT_EQ(getenv("ZUL_PCOMMAND_ID"), id) << "children record this command as their parent";
    // A short command may take 0, so the check asks for no more than that. A run time that was
    // never filled in would be NULL and not give 1.
    EXPECT_EQ(db_.one("SELECT runtime >= 0 FROM build_command_table"), "1");
    // Joins the relation to both file tables, so one line proves the target, its command id and
    // the link to the source together.
    EXPECT_EQ(db_.one("SELECT t.filename || ' ' || t.command_id || ' < ' || s.filename FROM target_source_table r "
                      "JOIN target_file_table t ON t.id = r.target_id JOIN source_file_table s ON s.id = r.source_id"),
              "out.o " + id + " < in.c");
    EXPECT_EQ(row_.state.trace, nullptr) << "the record is released at the end";
}

TEST_F(ZulTracedCommand, ConfigureProductLeavesOnlyTheCommandRow)
{
    dir_.write("in.c", "int x;\n");
    // The command line below does not name this output, so the decision must come from the record
    // the parser filled, not from the words.
    g_output = "conftest.o";
    run_command({"/bin/true", "-c", "in.c"});
    EXPECT_EQ(row_.state.skip, 1);
    // The row still receives its run time: leaving out the files does not leave out the end of the
    // command.
    EXPECT_EQ(db_.one("SELECT count(*) FROM build_command_table WHERE runtime >= 0"), "1");
    EXPECT_EQ(db_.one("SELECT count(*) FROM source_file_table"), "0");
    EXPECT_EQ(db_.one("SELECT count(*) FROM target_file_table"), "0");
}

TEST_F(ZulTracedCommand, ListsBuiltWithoutMemoryLeaveTheCommandUntraced)
{
    dir_.write("in.c", "int x;\n");
    g_parse_mode = ParseMode::OutOfMemory;
    ::testing::internal::CaptureStderr();
    run_command({"/bin/true", "-c", "in.c", "-o", "out.o"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("ZUL_ENV: ") + program_invocation_short_name +
                  ": out of memory while reading the command line; the command is not traced\n");
    // The command row stays and is finished with a run time; the incomplete lists are what must
    // not reach the file tables.
    EXPECT_EQ(db_.one("SELECT count(*) FROM build_command_table WHERE runtime >= 0"), "1");
    EXPECT_EQ(db_.one("SELECT count(*) FROM source_file_table"), "0");
    EXPECT_EQ(db_.one("SELECT count(*) FROM target_file_table"), "0");
}

TEST_F(ZulTracedCommand, DatabaseThatCannotBeWrittenGivesOneLine)
{
    // The good database opened by SetUp is closed first, so that the reopening below uses the new
    // path.
    zul_close_sqlite();
    // The text carries no SQLite header, so the file is refused as a database once a statement
    // touches it.
    const std::string garbage = dir_.write("garbage.db", std::string(8192, 'g'));
    strcpy(g_zul_cfg->trace_db_path, (dir_.path() + "/" + garbage).c_str());
    ASSERT_EQ(zul_open_sqlite(), 0) << "SQLite reads the file only when a statement runs";
    dir_.write("in.c", "int x;\n");
    ::testing::internal::CaptureStderr();
    run_command({"/bin/true", "-c", "in.c", "-o", "out.o"});
    std::string err = ::testing::internal::GetCapturedStderr();
    // Both the start and the end of the command would write to the database, yet the user must see
    // a single line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("garbage.db cannot be written (the file is not a trace database or is damaged); "
                       "the command is not traced"),
              std::string::npos)
        << err;
    // No row was inserted, so no id may be left for the end of the trace to use.
    EXPECT_EQ(row_.state.cmd_id, 0);
}

TEST_F(ZulTracedCommand, OwnLinkerMapIsCopiedUnderTheCommandId)
{
    dir_.mkdir("maps");
    dir_.write("in.c", "int x;\n");
    dir_.write("own.map", "the user's map\n");
    // A lambda without captures converts to the plain function pointer of the row. The texts are
    // allocated copies because TearDown frees them; no file record is made, so this test covers
    // the map alone.
    row_.parse = [](int, char**, struct zul_trace_cmd* row) {
        row->state.ld_map_dir = zul_copy_string("maps");
        row->state.user_map_file = zul_copy_string("own.map");
        return 0;
    };
    run_command({"/bin/true", "-o", "out.o", "-Map", "own.map"});
    const std::string id = db_.one("SELECT id FROM build_command_table");
    // The copy carries the id of the database row as its name, which ties the map to its command.
    EXPECT_EQ(read_file("maps/" + id + ".map"), "the user's map\n");
}

}  // namespace

/*
 * The load-time configuration read from the environment: the per-kind
 * decision, list matching (GNU forms, the white list, table mode), the value
 * variables with their limits and defaults, the trace map, and the messages.
 */
#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "base/zul_diag.h"
#include "config/zul_config.h"
#include "process/zul_reset.h"

extern char** environ;

namespace {

// Messages caught since the last clear. SetUp() empties it, and a test that loads several times
// must clear it itself if an older message could satisfy a later check.
std::vector<std::string> g_lines;

// The log sink: the first argument is ignored and the text is copied, so it stays valid after the
// call.
void capture(int, const char* text) { g_lines.emplace_back(text); }

// Searches for a part of a line, so text around the expected message does not matter.
bool logged(const std::string& text)
{
    for (const std::string& line : g_lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

/* Reads the configuration as the constructor would, for a program of the
 * given short name, with exactly the given ZUL_ variables set. */
class ZulConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_name_ = program_invocation_short_name;
        zul_set_log_sink(capture);
        g_lines.clear();
    }
    // The order matters for the name: program_invocation_short_name points into name_, which is
    // destroyed with the fixture, so the saved pointer has to be back before then. The variables
    // are removed so that the next test does not inherit them.
    void TearDown() override
    {
        clear_zul_env();
        program_invocation_short_name = saved_name_;
        zul_reset_state();
    }

    // Names are collected first and removed afterwards, because unsetenv changes the environ array
    // that the first loop is walking.
    static void clear_zul_env()
    {
        std::vector<std::string> names;
        for (char** e = environ; *e != nullptr; ++e) {
            if (strncmp(*e, "ZUL_", 4) == 0) {
                // Takes the characters before '=', so "ZUL_UID=9" gives the 7 characters of
                // ZUL_UID.
                names.emplace_back(*e, strchr(*e, '=') - *e);
            }
        }
        for (const std::string& n : names) {
            unsetenv(n.c_str());
        }
    }

    // Variables and program name must be in place before the configuration is read, and the reset
    // must come before get_zul_cfg() so that the values of an earlier load are dropped. An empty
    // value sets the variable to empty text, which differs from leaving it out.
    void load(const char* prog, std::vector<std::pair<const char*, std::string>> vars)
    {
        clear_zul_env();
        // The expected times in the tests are in UTC; with the machine's own zone they would shift
        // by its offset.
        setenv("TZ", "UTC", 1);
        tzset();
        for (const auto& [name, value] : vars) {
            setenv(name, value.c_str(), 1);
        }
        // The name is copied into the fixture because the C library's variable keeps a bare
        // pointer to writable characters, which must outlive this call.
        name_ = prog;
        program_invocation_short_name = name_.data();
        zul_reset_cfg();
        get_zul_cfg();
    }

    std::string name_;
    char* saved_name_ = nullptr;
};

// One decision: the short name of the running program, the variables to set, the single kind asked
// about, and the answer, 1 or 0.
struct KindCase {
    const char* title;
    const char* prog;
    std::vector<std::pair<const char*, std::string>> vars;
    uint32_t kind;
    int expected;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.title; }

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one from ZulConfig.
class ZulKindDecision : public ZulConfig, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ZulKindDecision, FollowsTheLists)
{
    const KindCase& c = GetParam();
    load(c.prog, c.vars);
    EXPECT_EQ(is_in_zul_process_list(c.kind), c.expected);
}

// Without lists the time kinds are off. A white list turns them on for programs it does not name:
// with "make", gcc gets 1 and make 0. zip is an exception for ZUL_KIND_TIME, where it gets 1
// although listed, but not for file times. An explicit time list overrides the white list, so with
// "ld" there gcc is back to 0. Items match whole names, split at blanks and tabs; a map item
// matches by the part before its colon.
const KindCase kKindCases[] = {
    {"NoListsNoTime", "gcc", {}, ZUL_KIND_TIME, 0},
    {"NoListsNoClock", "gcc", {}, ZUL_KIND_CGT, 0},
    {"NoListsNoFileTime", "gcc", {}, ZUL_KIND_FILE_TIME, 0},
    {"NoListsNoRandom", "gcc", {}, ZUL_KIND_RANDOM, 0},
    {"WhiteListOthersGetTime", "gcc", {{"ZUL_WHITELIST", "make"}}, ZUL_KIND_TIME, 1},
    {"WhiteListedMakeKeepsTime", "make", {{"ZUL_WHITELIST", "make"}}, ZUL_KIND_TIME, 0},
    {"WhiteListedZipStillGetsTime", "zip", {{"ZUL_WHITELIST", "zip make"}}, ZUL_KIND_TIME, 1},
    {"WhiteListedZipKeepsFileTime", "zip", {{"ZUL_WHITELIST", "zip"}}, ZUL_KIND_FILE_TIME, 0},
    {"WhiteListOthersGetFileTime", "ld", {{"ZUL_WHITELIST", "make"}}, ZUL_KIND_FILE_TIME, 1},
    {"TimeListWins", "gcc", {{"ZUL_WHITELIST", "make"}, {"ZUL_TIMELIST", "ld"}}, ZUL_KIND_TIME, 0},
    {"CrossNameMatchesGnuForm", "aarch64-linux-gnu-gcc", {{"ZUL_TIMELIST", "gcc"}}, ZUL_KIND_TIME, 1},
    {"CrossNameMatchesWhole", "aarch64-linux-gnu-gcc", {{"ZUL_TIMELIST", "aarch64-linux-gnu-gcc"}},
     ZUL_KIND_TIME, 1},
    {"EuStripIsNotStrip", "eu-strip", {{"ZUL_INOLIST", "strip"}}, ZUL_KIND_INODE, 0},
    {"BlanksAndTabsSeparate", "ls", {{"ZUL_DIRLIST", "  find\tls  "}}, ZUL_KIND_DIR, 1},
    {"PrefixIsNoMatch", "ls", {{"ZUL_DIRLIST", "lsx l"}}, ZUL_KIND_DIR, 0},
    {"MapItemMatchesByName", "cc", {{"ZUL_TRACE_MAP", "cc:gcc"}}, ZUL_KIND_TRACE_MAP, 1},
    {"ReplayList", "python3", {{"ZUL_REPLAYLIST", "python3"}}, ZUL_KIND_REPLAY, 1},
};

INSTANTIATE_TEST_SUITE_P(Lists, ZulKindDecision, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(ZulConfig, ListsPresentIncludeTheTimeKindsWithoutAWhiteList)
{
    load("gcc", {{"ZUL_DIRLIST", "ls"}});
    // The three time kinds are flagged although none of their lists is set. In the second load the
    // white list takes their place: its own flag appears and the time flags do not.
    EXPECT_EQ(g_zul_cfg->lists_present,
              uint32_t{ZUL_KIND_DIR | ZUL_KIND_TIME | ZUL_KIND_CGT | ZUL_KIND_FILE_TIME});
    load("gcc", {{"ZUL_WHITELIST", "make"}, {"ZUL_DIRLIST", "ls"}});
    EXPECT_EQ(g_zul_cfg->lists_present, uint32_t{ZUL_KIND_DIR | ZUL_KIND_WHITE});
}

TEST_F(ZulConfig, GnuFormOfToolNames)
{
    // A cross prefix is cut only where the result is a known form. eu-strip and my-tool have a '-'
    // but stay whole, and so does a name ending in a version: aarch64-linux-gnu-gcc-12 is not
    // reduced to gcc or to 12.
    const std::pair<const char*, const char*> cases[] = {
        {"aarch64-linux-gnu-gcc", "gcc"}, {"x86_64-linux-gnu-ld.gold", "ld.gold"},
        {"arm-none-eabi-g++", "g++"},     {"eu-strip", "eu-strip"},
        {"gcc", "gcc"},                   {"aarch64-linux-gnu-gcc-12", "aarch64-linux-gnu-gcc-12"},
        {"my-tool", "my-tool"},
    };
    for (const auto& [name, gnu] : cases) {
        EXPECT_STREQ(zul_convert_gnu_cmd(name), gnu) << name;
    }
}

TEST_F(ZulConfig, ListItemsMatchVersionedPrograms)
{
    // The length of the name without its version. The version starts at the first '.' or '-' of a
    // numeric tail: python3.11.2 keeps the 7 characters of python3, and gcc-12 keeps 3. Digits
    // with no separator stay, as in python3. The whole length is returned where no name would
    // remain (7.2), where nothing follows the dash (tool-) and where the tail is not a number
    // (a.b).
    const std::pair<const char*, size_t> lengths[] = {
        {"python3.11", 7}, {"gcc-12", 3}, {"python3.11.2", 7}, {"x86_64-linux-gnu-gcc-12", 20},
        {"python3", 7},    {"7.2", 3},    {"tool-", 5},        {"a.b", 3},
    };
    for (const auto& [name, length] : lengths) {
        EXPECT_EQ(zul_versionless_length(name), length) << name;
    }
    // The program is python3.11. The item python3 matches once the version is cut, but python3.1
    // must not match just because it is a prefix of the name.
    load("python3.11", {{"ZUL_RANDOMLIST", "python3"}, {"ZUL_NAMELIST", "python3.1"}});
    EXPECT_EQ(is_in_zul_process_list(ZUL_KIND_RANDOM), 1);
    EXPECT_EQ(is_in_zul_process_list(ZUL_KIND_HOSTNAME), 0) << "a shorter version is another program";
    // The rule works one way: an item without a version covers versioned programs, while an item
    // with a version does not cover the plain name.
    load("python3", {{"ZUL_RANDOMLIST", "python3.11"}});
    EXPECT_EQ(is_in_zul_process_list(ZUL_KIND_RANDOM), 0) << "the item's version must be the program's";
}

TEST_F(ZulConfig, FixedTimeForms)
{
    // A blank or a comma may separate date and time; the comma form gives the same second,
    // 10:42:14 UTC.
    load("gcc", {{"ZUL_TIME", "2022-02-28 10:42:14"}});
    EXPECT_EQ(g_zul_cfg->fixed_time, 1646044934);
    load("gcc", {{"ZUL_TIME", "2022-02-28,10:42:14"}});
    EXPECT_EQ(g_zul_cfg->fixed_time, 1646044934);
    load("gcc", {});
    // The default is 28800 seconds before the value above, 02:42:14 UTC on the same day, so a
    // default can be told from a parsed text.
    EXPECT_EQ(g_zul_cfg->fixed_time, 1646016134);
}

TEST_F(ZulConfig, BadFixedTimeWarnsAndKeepsTheDefault)
{
    // In turn: no date at all, a missing time, text after a complete time, and a well-formed date
    // whose 4102444800 seconds lie beyond the signed 32-bit range.
    const char* bad[] = {"yesterday", "2022-02-28", "2022-02-28 10:42:14 trailing", "2100-01-01 00:00:00"};
    for (const char* text : bad) {
        // Without this clear, the warning of the previous text would satisfy the check for the
        // current one.
        g_lines.clear();
        load("gcc", {{"ZUL_LOG", "yes"}, {"ZUL_TIME", text}});
        EXPECT_EQ(g_zul_cfg->fixed_time, 1646016134) << text;
        EXPECT_TRUE(logged("It can not get building ENV var, use default ZUL_TIME value")) << text;
    }
}

TEST_F(ZulConfig, HostNameLengthLimit)
{
    // 63 characters is the longest accepted name. One more gives the default with a message and is
    // not cut to fit; an empty value also gives the default.
    const std::string name63(63, 'h');
    load("uname", {{"ZUL_NAMELIST", "uname"}, {"ZUL_HOSTNAME", name63}});
    EXPECT_EQ(std::string(g_zul_cfg->host_name), name63);
    load("uname", {{"ZUL_LOG", "yes"}, {"ZUL_NAMELIST", "uname"}, {"ZUL_HOSTNAME", name63 + "h"}});
    EXPECT_STREQ(g_zul_cfg->host_name, "ZUL_LINUX");
    EXPECT_TRUE(logged("the length of ZUL_HOSTNAME more than 64 char"));
    load("uname", {{"ZUL_NAMELIST", "uname"}, {"ZUL_HOSTNAME", ""}});
    EXPECT_STREQ(g_zul_cfg->host_name, "ZUL_LINUX");
}

TEST_F(ZulConfig, ValuesAreReadOnlyForTheirList)
{
    load("gcc", {{"ZUL_UID", "1000"}, {"ZUL_GID", "100"}, {"ZUL_HOSTNAME", "box"}});
    // No list names gcc here, so the values set for the user id and host name are ignored and the
    // defaults stay.
    EXPECT_EQ(g_zul_cfg->uid, 0);
    EXPECT_STREQ(g_zul_cfg->host_name, "ZUL_LINUX");
    // ZUL_UIDLIST opens both ids; the group id has no list of its own in these tests.
    load("gcc", {{"ZUL_UIDLIST", "gcc"}, {"ZUL_UID", "1000"}, {"ZUL_GID", "100"}});
    EXPECT_EQ(g_zul_cfg->uid, 1000);
    EXPECT_EQ(g_zul_cfg->gid, 100);
}

// One numeric variable: list is the variable that must name the program before var is read,
// expected is the stored result, and message tells whether a warning must appear.
struct NumberCase {
    const char* title;
    const char* list;
    const char* var;
    const char* value;
    // A pointer to member, so one test body can check a different field of the configuration for
    // each row.
    int32_t zul_prog_cfg::*field;
    int32_t expected;
    bool message;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.title; }

class ZulNumberValues : public ZulConfig, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ZulNumberValues, DefaultsAndBadValues)
{
    const NumberCase& c = GetParam();
    load("tool", {{"ZUL_LOG", "yes"}, {c.list, "tool"}, {c.var, c.value}});
    // The dot binds tighter than ->*, so c.field is taken first and then applied to the
    // configuration.
    EXPECT_EQ(g_zul_cfg->*c.field, c.expected);
    // Compares two booleans, so an unexpected warning fails the case just as a missing one does.
    EXPECT_EQ(logged(std::string("getenv for ") + c.var + " failed, use default value."), c.message);
}

// An empty value gives the default silently; a negative or malformed one gives the default with a
// warning. 12abc is refused as a whole and not read as 12. The defaults differ by field: 0 for the
// ids, 801 for dev_id and 2049 for rdev_id, so -7 for the device ends as 801.
const NumberCase kNumberCases[] = {
    {"Uid", "ZUL_UIDLIST", "ZUL_UID", "42", &zul_prog_cfg::uid, 42, false},
    {"UidNegative", "ZUL_UIDLIST", "ZUL_UID", "-5", &zul_prog_cfg::uid, 0, true},
    {"UidEmpty", "ZUL_UIDLIST", "ZUL_UID", "", &zul_prog_cfg::uid, 0, false},
    {"GidNegative", "ZUL_UIDLIST", "ZUL_GID", "-1", &zul_prog_cfg::gid, 0, true},
    {"DevId", "ZUL_DEVIDLIST", "ZUL_DEV_ID", "7", &zul_prog_cfg::dev_id, 7, false},
    {"DevIdNegative", "ZUL_DEVIDLIST", "ZUL_DEV_ID", "-7", &zul_prog_cfg::dev_id, 801, true},
    {"RdevIdDefault", "ZUL_DEVIDLIST", "ZUL_R_DEV_ID", "", &zul_prog_cfg::rdev_id, 2049, false},
    {"RdevIdNegative", "ZUL_DEVIDLIST", "ZUL_R_DEV_ID", "-2", &zul_prog_cfg::rdev_id, 2049, true},
    {"UidNotANumber", "ZUL_UIDLIST", "ZUL_UID", "12abc", &zul_prog_cfg::uid, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Values, ZulNumberValues, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(ZulConfig, InodeCounterStartWraps)
{
    load("ls", {{"ZUL_INOLIST", "ls"}, {"ZUL_INODE", "70000"}});
    // The start value wraps at 16 bits: 70000 - 65536 = 4464. A negative or absent value starts
    // the counter at 1.
    EXPECT_EQ(g_zul_cfg->inode_counter, 4464);
    load("ls", {{"ZUL_INOLIST", "ls"}, {"ZUL_INODE", "-3"}});
    EXPECT_EQ(g_zul_cfg->inode_counter, 1);
    load("ls", {{"ZUL_INOLIST", "ls"}});
    EXPECT_EQ(g_zul_cfg->inode_counter, 1);
}

TEST_F(ZulConfig, TimesValues)
{
    load("t", {{"ZUL_PRO_TIMES_LIST", "t"}, {"ZUL_TIMES", "100,10,1,2,3,4"}});
    // Refers to the configuration of this load. The next load() resets it, so the later checks go
    // through g_zul_cfg again.
    const zul_times_values& v = g_zul_cfg->times;
    EXPECT_EQ(v.start, 100);
    EXPECT_EQ(v.step, 10);
    EXPECT_EQ(v.utime, 1);
    EXPECT_EQ(v.stime, 2);
    EXPECT_EQ(v.cutime, 3);
    EXPECT_EQ(v.cstime, 4);
    // Reading stops at the first field that is not a number: 7 and 8 are kept, and the remaining
    // fields stay 0.
    load("t", {{"ZUL_PRO_TIMES_LIST", "t"}, {"ZUL_TIMES", "7,8,x"}});
    EXPECT_EQ(g_zul_cfg->times.start, 7);
    EXPECT_EQ(g_zul_cfg->times.step, 8);
    EXPECT_EQ(g_zul_cfg->times.utime, 0);
}

TEST_F(ZulConfig, ControlVariables)
{
    // The words are case-sensitive, so YES leaves logging off just as an empty value does.
    const std::pair<const char*, int> modes[] = {
        {"yes", ZUL_LOG_YES}, {"backtrace", ZUL_LOG_BACKTRACE}, {"buildtime", ZUL_LOG_BUILDTIME},
        {"YES", ZUL_LOG_OFF}, {"", ZUL_LOG_OFF}};
    for (const auto& [text, mode] : modes) {
        load("gcc", {{"ZUL_LOG", text}});
        EXPECT_EQ(g_zul_cfg->log_mode, mode) << text;
    }
    load("gcc", {{"ZUL_TRACE_ENABLE", "yes"}});
    EXPECT_EQ(g_zul_cfg->trace_flag, 1);
    load("gcc", {{"ZUL_TRACE_ENABLE", "no"}});
    EXPECT_EQ(g_zul_cfg->trace_flag, 0);

    // 4094 characters is the longest path accepted. A longer one is dropped and leaves an empty
    // directory name, not a shortened path that would point elsewhere.
    load("gcc", {{"ZUL_RANDOM_RECORD_OUTPUT", std::string(4094, 'r')}});
    EXPECT_EQ(strlen(g_zul_cfg->random_record_dir), 4094u);
    load("gcc", {{"ZUL_RANDOM_RECORD_OUTPUT", std::string(4095, 'r')}});
    EXPECT_STREQ(g_zul_cfg->random_record_dir, "");
}

TEST_F(ZulConfig, TraceMapItems)
{
    load("cc", {{"ZUL_TRACE_MAP", "mycc:gcc cc:clang"}});
    // Reading stops at the program's own item; the earlier item is stored too.
    EXPECT_STREQ(zul_get_trace_map("mycc"), "gcc");
    EXPECT_STREQ(zul_get_trace_map("cc"), "clang");
    EXPECT_EQ(zul_get_trace_map("ld"), nullptr);
    load("make", {{"ZUL_TRACE_MAP", "mycc:gcc"}});
    EXPECT_EQ(zul_get_trace_map("mycc"), nullptr);  // make is not in the map itself
}

TEST_F(ZulConfig, TableModeKeepsEveryProgram)
{
    // An empty program name selects table mode, where the lists are stored for all names and not
    // resolved for one program.
    load("", {{"ZUL_DIRLIST", "ls find"}, {"ZUL_INOLIST", "ls"}, {"ZUL_UID", "9"}});
    EXPECT_EQ(g_zul_cfg->prog_known, 0);
    // Slots are filled from index 1 in the order names first appear. ls is named by two lists but
    // has one slot, whose mask gathers both kinds.
    EXPECT_STREQ(g_zul_cfg->prog[1].name, "ls");
    EXPECT_EQ(g_zul_cfg->prog[1].mask, uint32_t{ZUL_KIND_DIR | ZUL_KIND_INODE});
    EXPECT_STREQ(g_zul_cfg->prog[2].name, "find");
    EXPECT_EQ(g_zul_cfg->uid, 9);  // every value is read in table mode

    // The decision looks the current name up in the table.
    name_ = "find";
    // Assigning name_ may move its characters, so the pointer is set again. There is no reset
    // here: the decision must work on the table already loaded.
    program_invocation_short_name = name_.data();
    EXPECT_EQ(is_in_zul_process_list(ZUL_KIND_DIR), 1);
    EXPECT_EQ(is_in_zul_process_list(ZUL_KIND_INODE), 0);
}

TEST_F(ZulConfig, TableModeRefusesThe256thProgram)
{
    std::string names;
    for (int i = 0; i < 260; ++i) {
        names += "p" + std::to_string(i) + " ";
    }
    // p0 takes slot 1, so a name pN sits in slot N + 1 and p254 fills the last one, 255. p255 and
    // later names are refused with a message.
    load("", {{"ZUL_LOG", "yes"}, {"ZUL_DIRLIST", names}, {"ZUL_INOLIST", "p3 p254 p255"}});
    EXPECT_STREQ(g_zul_cfg->prog[255].name, "p254");
    EXPECT_TRUE(logged("ZUL: blacklist config has reach the max entry 255 !!!"));
    // A full table still accepts further kinds for names it holds: the second list adds its bit to
    // p3 in slot 4 and to p254 in slot 255.
    EXPECT_EQ(g_zul_cfg->prog[4].mask, uint32_t{ZUL_KIND_DIR | ZUL_KIND_INODE});
    EXPECT_EQ(g_zul_cfg->prog[255].mask, uint32_t{ZUL_KIND_DIR | ZUL_KIND_INODE});
}

}  // namespace

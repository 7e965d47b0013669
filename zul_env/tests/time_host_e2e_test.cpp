/*
 * Time, ids, host name and system information in preloaded programs: real
 * tools (date, id, uname, hostname, gcc) and the probe, with libfaketime and
 * the tools run without the library as peers.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_run.h"

namespace {

// Starts real tools and the probe as child processes and compares what they print with fixed
// constants, with a run under faketime, or with a run without the library. The ZUL_ variables
// handed to each run choose which programs see replaced values and what those values are. Results
// that depend on the machine, such as the real clock, are checked by inequality, and real ids and
// host names against a plain run. Two parameterized suites walk through the list variables for
// date and for the probe's wall clock reads; the other tests cover ids, host name and system
// information.
const std::string kProbe = ZUL_PROBE;
// This is 28800 seconds before kTenFortyTwo, so 02:42:14 UTC on the same day. The two must differ
// for a case to tell the default from a time that was set.
constexpr const char* kFixed = "1646016134";     // the default fixed time
constexpr const char* kTenFortyTwo = "1646044934"; // 2022-02-28 10:42:14 UTC

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// ZUL_TIME names no zone and the expected seconds are for UTC, so the child's zone has to be
// pinned.
std::vector<std::string> with_utc(std::vector<std::string> env)
{
    env.push_back("TZ=UTC");
    return env;
}

struct DateCase {
    const char* title;
    std::vector<std::string> env;
    // When false, expected is not used: the real time cannot be predicted, so the test checks only
    // that neither constant appears.
    bool fixed;
    const char* expected;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.title; }

class ZulDateTime : public ::testing::TestWithParam<DateCase> {};

TEST_P(ZulDateTime, DateSeesTheListedTime)
{
    const DateCase& c = GetParam();
    ChildResult r = run_preloaded({"date", "+%s"}, with_utc(c.env));
    ASSERT_EQ(r.status, 0) << r.err;
    if (c.fixed) {
        EXPECT_EQ(first_line(r.out), c.expected);
    } else {
        EXPECT_NE(first_line(r.out), kFixed);
        EXPECT_NE(first_line(r.out), kTenFortyTwo);
    }
    // Even the unusable time in BadValue must fall back without a message on standard error.
    EXPECT_EQ(r.err, "");
}

// The two lists work in opposite directions: ZUL_CGTLIST fixes the time for the programs it names,
// ZUL_WHITELIST for those it does not name. Thus "make" alone leaves date on the real clock in the
// first list and fixes it in the second. With neither list set, ZUL_TIME by itself changes
// nothing.
const DateCase kDateCases[] = {
    {"BlankForm", {"ZUL_CGTLIST=date", "ZUL_TIME=2022-02-28 10:42:14"}, true, kTenFortyTwo},
    {"CommaForm", {"ZUL_CGTLIST=date", "ZUL_TIME=2022-02-28,10:42:14"}, true, kTenFortyTwo},
    {"Default", {"ZUL_CGTLIST=date"}, true, kFixed},
    {"BadValue", {"ZUL_CGTLIST=date", "ZUL_TIME=soon"}, true, kFixed},
    {"NotListed", {"ZUL_CGTLIST=make", "ZUL_TIME=2022-02-28 10:42:14"}, false, ""},
    {"NoLists", {"ZUL_TIME=2022-02-28 10:42:14"}, false, ""},
    {"WhiteListOthers", {"ZUL_WHITELIST=make", "ZUL_TIME=2022-02-28 10:42:14"}, true, kTenFortyTwo},
    {"WhiteListed", {"ZUL_WHITELIST=make date", "ZUL_TIME=2022-02-28 10:42:14"}, false, ""},
};

// The title becomes part of the test name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lists, ZulDateTime, ::testing::ValuesIn(kDateCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(ZulTimePeer, SameTimeAsLibfaketime)
{
    ASSERT_NE(find_program("faketime"), "") << "faketime (Debian package faketime) is not installed";
    ChildResult ours = run_preloaded({"date", "+%s %F %T"},
                                     with_utc({"ZUL_CGTLIST=date", "ZUL_TIME=2022-02-28 10:42:14"}));
    ChildResult peer = run_plain({"faketime", "-f", "2022-02-28 10:42:14", "date", "+%s %F %T"}, with_utc({}));
    ASSERT_EQ(peer.status, 0) << peer.err;
    EXPECT_EQ(ours.out, peer.out) << ours.err << peer.err;
}

// The list names cc1 and not gcc, because the driver starts cc1 as a separate process; this also
// checks that the preload reaches a program started by the child. With -E -P the output is the
// expanded source without line markers.
TEST(ZulTimePeer, CompilerDateMacrosAsUnderLibfaketime)
{
    ASSERT_NE(find_program("faketime"), "");
    std::string dir = make_temp_dir("zul_date");
    {
        FILE* f = fopen((dir + "/stamp.c").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("const char* stamp = __DATE__ \" \" __TIME__;\n", f);
        fclose(f);
    }
    const std::string src = dir + "/stamp.c";
    // cc1 takes the date of __DATE__ and __TIME__ from time(); faketime -f
    // freezes the clock at the given time, as the fixed time does.
    ChildResult ours = run_preloaded({"gcc", "-E", "-P", src},
                                     with_utc({"ZUL_TIMELIST=cc1", "ZUL_TIME=2022-02-28 10:42:14"}));
    ChildResult peer = run_plain({"faketime", "-f", "2022-02-28 10:42:14", "gcc", "-E", "-P", src}, with_utc({}));
    // Cleaning up comes before the assertions, since a failed ASSERT leaves the test at once.
    remove_tree(dir);
    ASSERT_EQ(ours.status, 0) << ours.err;
    ASSERT_EQ(peer.status, 0) << peer.err;
    // Pins the date itself, as two equal outputs could both carry the wrong one.
    EXPECT_NE(ours.out.find("Feb 28 2022"), std::string::npos) << ours.out;
    EXPECT_EQ(ours.out, peer.out);
}

TEST(ZulTimeProbe, TimeGettimeofdayAndTimes)
{
    ChildResult t = run_preloaded({kProbe, "time"}, {"ZUL_TIMELIST=zul_probe"});
    EXPECT_EQ(t.out, std::string(kFixed) + " " + kFixed + "\n");

    ChildResult g = run_preloaded({kProbe, "gtod"}, {"ZUL_GTDLIST=zul_probe"});
    EXPECT_EQ(g.out, std::string("0 ") + kFixed + " 0 tz 0 0\n");

    // The first number of ZUL_TIMES is the starting value and the second the step added on each
    // call, giving 100, 110 and 120; the last four are returned unchanged each time.
    ChildResult s = run_preloaded({kProbe, "times", "3"},
                                  {"ZUL_PRO_TIMES_LIST=zul_probe", "ZUL_TIMES=100,10,1,2,3,4"});
    EXPECT_EQ(s.out, "100 1 2 3 4\n110 1 2 3 4\n120 1 2 3 4\n");

    ChildResult real = run_preloaded({kProbe, "times", "1"}, {"ZUL_PRO_TIMES_LIST=make", "ZUL_TIMES=100,10,1,2,3,4"});
    // rfind with position 0 gives 0 only when the text begins with "100 ", so this checks that an
    // unlisted program does not get the set value.
    EXPECT_NE(first_line(real.out).rfind("100 ", 0), 0u);
}

// Every read of the wall clock, with the list that decides it: time and
// ftime the time list, clock_gettime's wall clocks and timespec_get the
// clock list, each falling back to the white list, and gettimeofday its
// own list.
struct WallCase {
    const char* title;
    std::vector<std::string> env;
    std::set<std::string> fixed;  // the reads that give the fixed time
};

void PrintTo(const WallCase& c, std::ostream* os) { *os << c.title; }

const std::set<std::string> kWallReads = {"time", "ftime", "timespec_get", "clock_realtime",
                                          "clock_realtime_coarse", "gettimeofday"};

class ZulWallClock : public ::testing::TestWithParam<WallCase> {};

TEST_P(ZulWallClock, EveryReadFollowsItsList)
{
    const WallCase& c = GetParam();
    ChildResult r = run_preloaded({kProbe, "wall"}, c.env);
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> reads;
    std::set<std::string> fixed;
    for (const std::string& line : lines_of(r.out)) {
        std::istringstream in(line);
        std::string name;
        std::string value;
        in >> name >> value;
        reads.insert(name);
        // A value such as "1646016134.000" splits into seconds and fraction. A fixed read must
        // have a fraction of zeros only; a value without a point leaves rest empty, which passes
        // as well.
        const std::string seconds = value.substr(0, value.find('.'));
        const std::string rest = value.find('.') == std::string::npos ? "" : value.substr(value.find('.') + 1);
        if (seconds == kFixed) {
            EXPECT_EQ(rest.find_first_not_of('0'), std::string::npos) << line;
            fixed.insert(name);
        }
    }
    // Comparing the names first catches a read missing from the output, which would otherwise look
    // like one that was not fixed.
    EXPECT_EQ(reads, kWallReads) << r.out;
    EXPECT_EQ(fixed, c.fixed) << r.out;
}

// In ClockListOfOthers both lists name only make, yet the clock reads stay real: a clock list that
// is set decides alone, and the white list counts only when it is absent. gettimeofday never
// follows the white list, so it is fixed only where ZUL_GTDLIST names the probe.
const WallCase kWallCases[] = {
    {"WhiteListOthers", {"ZUL_WHITELIST=make"},
     {"time", "ftime", "timespec_get", "clock_realtime", "clock_realtime_coarse"}},
    {"WhiteListOthersAndGtdList", {"ZUL_WHITELIST=make", "ZUL_GTDLIST=zul_probe"}, kWallReads},
    {"WhiteListed", {"ZUL_WHITELIST=make zul_probe", "ZUL_GTDLIST=make"}, {}},
    {"TimeList", {"ZUL_TIMELIST=zul_probe"}, {"time", "ftime"}},
    {"ClockList", {"ZUL_CGTLIST=zul_probe"}, {"timespec_get", "clock_realtime", "clock_realtime_coarse"}},
    {"ClockListOfOthers", {"ZUL_CGTLIST=make", "ZUL_WHITELIST=make"}, {"time", "ftime"}},
    {"GtdList", {"ZUL_GTDLIST=zul_probe"}, {"gettimeofday"}},
    {"NoLists", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Lists, ZulWallClock, ::testing::ValuesIn(kWallCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(ZulTimePeer, EveryWallClockReadAsUnderLibfaketime)
{
    ASSERT_NE(find_program("faketime"), "");
    // This pair of lists fixes all six reads, as in WhiteListOthersAndGtdList, so the whole output
    // can be compared with the peer's.
    ChildResult ours = run_preloaded({kProbe, "wall"}, with_utc({"ZUL_WHITELIST=make", "ZUL_GTDLIST=zul_probe",
                                                                 "ZUL_TIME=2022-02-28 10:42:14"}));
    ChildResult peer = run_plain({"faketime", "-f", "2022-02-28 10:42:14", kProbe, "wall"}, with_utc({}));
    ASSERT_EQ(peer.status, 0) << peer.err;
    EXPECT_EQ(ours.out, peer.out);
}

TEST(ZulTimeProbe, ClocksUnderTheWhiteList)
{
    const std::string realtime = "0 " + std::string(kFixed) + " 0\n";
    // The monotonic clock stays real for a program outside ZUL_CGTLIST.
    ChildResult mono = run_preloaded({kProbe, "clock", "1"}, {"ZUL_WHITELIST=make"});
    EXPECT_NE(mono.out, realtime);
    ChildResult real_time = run_preloaded({kProbe, "clock", "0"}, {"ZUL_WHITELIST=make"});
    EXPECT_EQ(real_time.out, realtime);
    ChildResult exempt = run_preloaded({kProbe, "clock", "0"}, {"ZUL_WHITELIST=zul_probe"});
    EXPECT_NE(exempt.out, realtime);
    // In ZUL_CGTLIST every clock is fixed.
    ChildResult listed = run_preloaded({kProbe, "clock", "1"}, {"ZUL_CGTLIST=zul_probe"});
    EXPECT_EQ(listed.out, realtime);
}

TEST(ZulIds, UserAndGroupIds)
{
    ChildResult id = run_preloaded({"id", "-ru"}, {"ZUL_UIDLIST=id", "ZUL_UID=1234"});
    EXPECT_EQ(id.out, "1234\n");
    ChildResult probe = run_preloaded({kProbe, "ids"}, {"ZUL_UIDLIST=zul_probe", "ZUL_UID=7", "ZUL_GID=8"});
    EXPECT_EQ(probe.out, "7 8\n");
    // A negative id becomes 0 and does not disturb the other one, which keeps its 8.
    ChildResult negative = run_preloaded({kProbe, "ids"}, {"ZUL_UIDLIST=zul_probe", "ZUL_UID=-7", "ZUL_GID=8"});
    EXPECT_EQ(negative.out, "0 8\n");
    ChildResult unlisted = run_preloaded({"id", "-ru"}, {"ZUL_UIDLIST=ls", "ZUL_UID=1234"});
    EXPECT_EQ(unlisted.out, run_plain({"id", "-ru"}).out);
}

TEST(ZulIds, EffectiveIdsFollowTheUidList)
{
    // id prints the effective ids without -r.
    const std::vector<std::string> listed = {"ZUL_UIDLIST=id", "ZUL_UID=1234", "ZUL_GID=5678"};
    EXPECT_EQ(run_preloaded({"id", "-u"}, listed).out, "1234\n");
    EXPECT_EQ(run_preloaded({"id", "-g"}, listed).out, "5678\n");
    EXPECT_EQ(run_preloaded({kProbe, "eids"}, {"ZUL_UIDLIST=zul_probe", "ZUL_UID=7", "ZUL_GID=8"}).out, "7 8\n");
    EXPECT_EQ(run_preloaded({"id", "-u"}, {"ZUL_UIDLIST=ls", "ZUL_UID=1234"}).out, run_plain({"id", "-u"}).out);
}

// Two separate runs must print the same ids, which real process ids would hardly do. Parent and
// own id are equal here, and output that cannot be parsed leaves 0 and fails the lower bound.
TEST(ZulIds, DerivedProcessIds)
{
    ChildResult a = run_preloaded({kProbe, "pid"}, {"ZUL_RANDOMLIST=zul_probe"});
    ChildResult b = run_preloaded({kProbe, "pid"}, {"ZUL_RANDOMLIST=zul_probe"});
    EXPECT_EQ(a.out, b.out);
    std::istringstream in(a.out);
    int pid = 0;
    int ppid = 0;
    in >> pid >> ppid;
    EXPECT_EQ(pid, ppid);
    EXPECT_GE(pid, 8192);
    EXPECT_LE(pid, 24576);
}

TEST(ZulHost, HostNameOfRealTools)
{
    const std::vector<std::string> lists = {"ZUL_NAMELIST=uname hostname zul_probe"};
    EXPECT_EQ(run_preloaded({"uname", "-n"}, lists).out, "ZUL_LINUX\n");
    EXPECT_EQ(run_preloaded({"hostname"}, lists).out, "ZUL_LINUX\n");
    std::vector<std::string> named = lists;
    named.push_back("ZUL_HOSTNAME=builder-07");
    EXPECT_EQ(run_preloaded({"uname", "-n"}, named).out, "builder-07\n");
    EXPECT_EQ(run_preloaded({"hostname"}, named).out, "builder-07\n");
    // A name of 64 characters is not cut but replaced by the default; 63 is the longest that is
    // used.
    std::vector<std::string> too_long = lists;
    too_long.push_back("ZUL_HOSTNAME=" + std::string(64, 'h'));
    EXPECT_EQ(run_preloaded({"uname", "-n"}, too_long).out, "ZUL_LINUX\n");
    std::vector<std::string> longest = lists;
    longest.push_back("ZUL_HOSTNAME=" + std::string(63, 'h'));
    EXPECT_EQ(run_preloaded({"uname", "-n"}, longest).out, std::string(63, 'h') + "\n");
    EXPECT_EQ(run_preloaded({"uname", "-n"}, {"ZUL_NAMELIST=make"}).out, run_plain({"uname", "-n"}).out);
}

TEST(ZulHost, ShortBufferFails)
{
    const std::vector<std::string> lists = {"ZUL_NAMELIST=zul_probe"};
    EXPECT_EQ(run_preloaded({kProbe, "hostname", "4"}, lists).out, "-1 -\n");
    // ZUL_LINUX has 9 characters, so 10 bytes just hold it with its terminator, while 4 give -1
    // and no name.
    EXPECT_EQ(run_preloaded({kProbe, "hostname", "10"}, lists).out, "0 ZUL_LINUX\n");
    EXPECT_EQ(run_preloaded({kProbe, "uname"}, lists).out, "0 ZUL_LINUX\n");
}

TEST(ZulSysinfo, FieldsFromTheVariables)
{
    const std::vector<std::string> env = {
        "ZUL_SYSINFOLIST=zul_probe", "ZUL_SYSINFO_UPTIME=500", "ZUL_SYSINFO_LOADS=1 2 3",
        "ZUL_SYSINFO_TOTALRAM=4000000", "ZUL_SYSINFO_FREERAM=2000000", "ZUL_SYSINFO_SHAREDRAM=10",
        "ZUL_SYSINFO_BUFFERRAM=20", "ZUL_SYSINFO_PROCS=70000", "ZUL_SYSINFO_MEM_UNIT=1"};
    // procs is a 16-bit field in struct sysinfo, so 70000 comes out as 70000 - 65536 = 4464.
    ChildResult r = run_preloaded({kProbe, "sysinfo"}, env);
    EXPECT_EQ(r.out, "0 uptime 500 loads 1 2 3 totalram 4000000 freeram 2000000 sharedram 10 bufferram 20 "
                     "procs 4464 mem_unit 1\n");
    // Unset variables give the derived values, the same on every run.
    const std::vector<std::string> derived = {"ZUL_SYSINFOLIST=zul_probe", "ZUL_SYSINFO_LOADS=0 0 0",
                                              "ZUL_SYSINFO_SHAREDRAM=0", "ZUL_SYSINFO_BUFFERRAM=0"};
    EXPECT_EQ(run_preloaded({kProbe, "sysinfo"}, derived).out, run_preloaded({kProbe, "sysinfo"}, derived).out);
}

// The call returns -1, yet the fields before the stop stay filled: uptime keeps its 500, and
// totalram and freeram, given as -1 and 0, get derived values, the second half of the first
// (7986060 / 2 = 3993030). Only these parts of the output are checked.
TEST(ZulSysinfo, NegativePlainNumberStopsWithMinusOne)
{
    ChildResult r = run_preloaded({kProbe, "sysinfo"},
                                  {"ZUL_SYSINFOLIST=zul_probe", "ZUL_SYSINFO_UPTIME=500", "ZUL_SYSINFO_TOTALRAM=-1",
                                   "ZUL_SYSINFO_FREERAM=0", "ZUL_SYSINFO_SHAREDRAM=-1"});
    EXPECT_EQ(r.out.rfind("-1 uptime 500 loads ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("totalram 7986060 freeram 3993030 "), std::string::npos) << r.out;
}

}  // namespace

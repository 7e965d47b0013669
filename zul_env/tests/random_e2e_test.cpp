/*
 * Random values in preloaded programs: derived bytes of the random devices
 * and of getrandom the same on every run (head, python3, the probe), the
 * make family left alone, and the record and replay round trip with its
 * file, including forked children and runs that draw nothing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child_run.h"

namespace {

// The path of the probe program, set by the build as a macro.
const std::string kProbe = ZUL_PROBE;

// Returns a copy, so the text outlives the temporary result it is usually taken from.
std::string body(const ChildResult& r) { return r.out; }

// Two runs with equal settings must agree. The two counterparts, an unlisted program and another
// fixed time, must differ, which shows that the bytes are replaced and that the time goes into the
// seed.
TEST(ZulRandomDerived, HeadOfUrandomIsTheSameOnEveryRun)
{
    const std::vector<std::string> env = {"ZUL_RANDOMLIST=head"};
    ChildResult a = run_preloaded({"head", "-c", "16", "/dev/urandom"}, env);
    ChildResult b = run_preloaded({"head", "-c", "16", "/dev/urandom"}, env);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out.size(), 16u);
    EXPECT_EQ(a.out, b.out);
    // The list names ls alone, so head reads the real device. Sixteen real bytes match the derived
    // ones with negligible chance.
    ChildResult real = run_preloaded({"head", "-c", "16", "/dev/urandom"}, {"ZUL_RANDOMLIST=ls"});
    EXPECT_NE(real.out, a.out);
    // Another fixed time gives other bytes.
    ChildResult later = run_preloaded({"head", "-c", "16", "/dev/urandom"},
                                      {"ZUL_RANDOMLIST=head", "ZUL_TIME=2023-01-01 00:00:00"});
    EXPECT_NE(later.out, a.out);
}

TEST(ZulRandomDerived, PythonUrandom)
{
    // The bytes are printed in hex, so the comparison works on readable text.
    const std::vector<std::string> argv = {"/usr/bin/python3", "-c", "import os; print(os.urandom(8).hex())"};
    const std::vector<std::string> env = {"ZUL_RANDOMLIST=python3"};
    ChildResult a = run_preloaded(argv, env);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, run_preloaded(argv, env).out);
}

// The two ways of reading take different roads through the C library, and both must give derived
// bytes for the device.
TEST(ZulRandomDerived, DevicesThroughReadAndFreadButNoOtherFile)
{
    const std::vector<std::string> env = {"ZUL_RANDOMLIST=zul_probe"};
    for (const char* how : {"read-dev", "fread-dev"}) {
        ChildResult a = run_preloaded({kProbe, how, "/dev/urandom", "32"}, env);
        EXPECT_EQ(a.out, run_preloaded({kProbe, how, "/dev/urandom", "32"}, env).out) << how;
        // Reading /dev/zero must stay untouched: 8 zero bytes print as 16 hex zeros after a line
        // with the call and its count. The first letter of the mode picks the label, r for read
        // and otherwise fread.
        EXPECT_EQ(run_preloaded({kProbe, how, "/dev/zero", "8"}, env).out, std::string(how[0] == 'r' ? "read" : "fread") + " 8\n0000000000000000\n") << how;
    }
}

struct StdioCase {
    const char* title;
    const char* line;  // run by sh -c
    const char* list;  // the list item
};

void PrintTo(const StdioCase& c, std::ostream* os) { *os << c.title; }

class ZulRandomStdio : public ::testing::TestWithParam<StdioCase> {};

// The shell starts the reader, so the list names the reader and not sh. The same line is run
// derived, unlisted, recorded and replayed.
TEST_P(ZulRandomStdio, DevicesReadThroughStdioAreTheSameOnEveryRun)
{
    const StdioCase& c = GetParam();
    const std::vector<std::string> argv = {"sh", "-c", c.line};
    const std::vector<std::string> env = {std::string("ZUL_RANDOMLIST=") + c.list};
    ChildResult a = run_preloaded(argv, env);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.err, "");
    // The shortest outputs are the 16 bytes in hex and the md5 digest, so a shorter text means
    // that the reader got nothing.
    EXPECT_GE(a.out.size(), 16u);
    EXPECT_EQ(a.out, run_preloaded(argv, env).out);
    EXPECT_NE(a.out, run_preloaded(argv, {"ZUL_RANDOMLIST=ls"}).out) << "unlisted, the real bytes";

    // Under the replay list the first run records what the second gives.
    std::string dir = make_temp_dir("zul_stdio");
    // The folder is new, so the first run finds no record in it and has to write one.
    const std::vector<std::string> replay = {std::string("ZUL_REPLAYLIST=") + c.list,
                                             "ZUL_RANDOM_RECORD_OUTPUT=" + dir};
    ChildResult recorded = run_preloaded(argv, replay);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_NE(run_plain({"ls", "-A", dir}).out, "") << "the record lies in the folder";
    // Nothing but the record of the first run differs between the two runs, so equal output must
    // come from that file.
    EXPECT_EQ(run_preloaded(argv, replay).out, recorded.out);
    remove_tree(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, ZulRandomStdio,
    ::testing::Values(StdioCase{"OdOpensTheDevice", "od -An -N16 -tx1 /dev/urandom", "od"},
                      StdioCase{"OdReadsItsInput", "od -An -N16 -tx1 < /dev/urandom", "od"},
                      // md5sum reads to the end, so sed is never ended by a closed pipe
                      // before it has written its record.
                      StdioCase{"SedLines", "sed -n '20q;p' /dev/urandom | md5sum", "sed"},
                      StdioCase{"VersionedPython", "/usr/bin/python3.11 -c \"import sys; "
                                                   "print(open('/dev/urandom', 'rb', buffering=4096).read(16).hex())\"",
                                "python3"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(ZulRandomDerived, MakeFamilyReadsTheRealDevice)
{
    std::string dir = make_temp_dir("zul_make");
    const std::string make = dir + "/make";
    // The probe has to run under the name make. A hard link fails across file systems, so a
    // symbolic link is the second choice.
    ASSERT_EQ(link(kProbe.c_str(), make.c_str()) == 0 || symlink(kProbe.c_str(), make.c_str()) == 0, true);
    const std::vector<std::string> env = {"ZUL_RANDOMLIST=make"};
    ChildResult a = run_preloaded({make, "read-dev", "/dev/urandom", "16"}, env);
    ChildResult b = run_preloaded({make, "read-dev", "/dev/urandom", "16"}, env);
    remove_tree(dir);
    // Although make is listed, two runs must differ, because the make family keeps the real
    // device.
    EXPECT_NE(a.out, b.out);
}

// Four ways of drawing six values must print the same text, so no function may keep a seed or a
// position of its own. The last run has no list and must differ.
TEST(ZulRandomDerived, RandAndRandomShareOneSeed)
{
    const std::vector<std::string> env = {"ZUL_RANDOMLIST=zul_probe"};
    const std::string rands = body(run_preloaded({kProbe, "rand", "6"}, env));
    EXPECT_EQ(body(run_preloaded({kProbe, "mixed", "6"}, env)), rands);
    EXPECT_EQ(body(run_preloaded({kProbe, "random", "6"}, env)), rands);
    EXPECT_EQ(body(run_preloaded({kProbe, "arc4random", "6"}, env)), rands);
    EXPECT_NE(body(run_preloaded({kProbe, "rand", "6"}, {})), rands);
}

// The C library's getentropy fills its buffer past the getrandom
// replacement: it has one of its own, drawing from the same seed.
TEST(ZulRandomDerived, GetentropyGivesWhatGetrandomGives)
{
    const std::vector<std::string> env = {"ZUL_RANDOMLIST=zul_probe"};
    ChildResult entropy = run_preloaded({kProbe, "getentropy", "16"}, env);
    ASSERT_EQ(entropy.status, 0) << entropy.err;
    const std::vector<std::string> lines = lines_of(entropy.out);
    // The probe prints the call with its result on one line and the bytes on the next; this check
    // guards the two index accesses below.
    ASSERT_EQ(lines.size(), 2u) << entropy.out;
    EXPECT_EQ(lines[0], "getentropy 0");
    // The first lines name different calls, so only the byte lines are compared. at() throws when
    // the second line is missing instead of reading past the end.
    EXPECT_EQ(lines[1], lines_of(run_preloaded({kProbe, "getrandom", "16"}, env).out).at(1));
    EXPECT_EQ(run_preloaded({kProbe, "getentropy", "16"}, env).out, entropy.out);
    EXPECT_NE(run_preloaded({kProbe, "getentropy", "16"}, {"ZUL_RANDOMLIST=make"}).out, entropy.out);
    // Its limit of 256 bytes stays.
    EXPECT_EQ(run_preloaded({kProbe, "getentropy", "257"}, env).out, "getentropy -1\n\n");
}

class ZulRandomReplay : public ::testing::Test {
protected:
    // Each test has its own empty record folder, so its first drawing run records and the later
    // ones replay.
    void SetUp() override
    {
        dir_ = make_temp_dir("zul_replay");
        mkdir((dir_ + "/rec").c_str(), 0700);
        file_ = dir_ + "/rec/zul_probe";  // the record folder holds it
        env_ = {"ZUL_REPLAYLIST=zul_probe", "ZUL_RANDOM_RECORD_OUTPUT=" + dir_ + "/rec"};
    }
    void TearDown() override { remove_tree(dir_); }

    // Runs the probe with the replay settings of the fixture, followed by the extra ones of the
    // caller. Calling it twice with the same words is the record and replay pair of the tests
    // below.
    ChildResult probe(std::vector<std::string> args, std::vector<std::string> extra = {})
    {
        std::vector<std::string> argv = {kProbe};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = env_;
        env.insert(env.end(), extra.begin(), extra.end());
        return run_preloaded(argv, env);
    }

    bool file_exists() const { return access(file_.c_str(), F_OK) == 0; }

    std::string dir_;
    std::string file_;
    std::vector<std::string> env_;
};

TEST_F(ZulRandomReplay, RecordThenReplay)
{
    ChildResult recorded = probe({"getrandom", "16"});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_TRUE(file_exists());
    struct stat st;
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    // The record holds random values, so it is readable and writable for its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // That makes 20 + 4 + 16 = 40 bytes for a single draw.
    EXPECT_EQ(st.st_size, 5 * 4 + 4 + 16);  // five counts, one length, sixteen bytes
    EXPECT_EQ(probe({"getrandom", "16"}).out, recorded.out);
    // A second replay shows that the first one neither used up nor changed the record.
    EXPECT_EQ(probe({"getrandom", "16"}).out, recorded.out);
    // The replay list wins over the random list.
    EXPECT_EQ(probe({"getrandom", "16"}, {"ZUL_RANDOMLIST=zul_probe"}).out, recorded.out);
}

TEST_F(ZulRandomReplay, GetentropyIsRecordedAndReplayed)
{
    ChildResult recorded = probe({"getentropy", "16"});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    struct stat st;
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    // The same 40 bytes as for getrandom: the call counts as one draw of 16 bytes and is not
    // recorded twice.
    EXPECT_EQ(st.st_size, 5 * 4 + 4 + 16);
    EXPECT_EQ(probe({"getentropy", "16"}).out, recorded.out);
}

TEST_F(ZulRandomReplay, DeviceReadsAndRandomValues)
{
    ChildResult dev = probe({"fread-dev", "/dev/urandom", "24"});
    EXPECT_EQ(probe({"fread-dev", "/dev/urandom", "24"}).out, dev.out);
    // Without this the next run would find the record of the device read and replay it instead of
    // recording its own values.
    remove((file_).c_str());
    ChildResult values = probe({"mixed", "5"});
    EXPECT_EQ(probe({"mixed", "5"}).out, values.out);
}

TEST_F(ZulRandomReplay, RunWithoutDrawsWritesNoFile)
{
    // Asking for the process id draws no random value. An empty record left here would be taken
    // for a real one by the next run, which could then not record.
    ASSERT_EQ(probe({"pid"}).status, 0);
    EXPECT_FALSE(file_exists());
    ChildResult recorded = probe({"getrandom", "8"});
    EXPECT_TRUE(file_exists());
    EXPECT_EQ(probe({"getrandom", "8"}).out, recorded.out);
}

TEST_F(ZulRandomReplay, RecordThatCannotBeWrittenSaysSoOnce)
{
    // The record's place is taken by a folder: the final rename fails.
    ASSERT_EQ(mkdir(file_.c_str(), 0700), 0);
    ChildResult r = probe({"getrandom", "16"});
    // The failed record must not change the exit status of the program.
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole error output is compared, so a second message would fail the test too.
    EXPECT_EQ(r.err, "ZUL_ENV: zul_probe: the random record " + file_ +
                         " cannot be written (Is a directory); its values are not recorded\n");
    // Built without probe(), because the fixture's settings already name a record folder that
    // exists. This one lies below a missing folder, so it cannot be made.
    r = run_preloaded({kProbe, "getrandom", "16"},
                      {"ZUL_REPLAYLIST=zul_probe", "ZUL_RANDOM_RECORD_OUTPUT=" + dir_ + "/missing/rec"});
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("missing/rec cannot be written"), std::string::npos) << r.err;
}

TEST_F(ZulRandomReplay, ForkedChildrenRecordNothing)
{
    ChildResult recorded = probe({"fork-getrandom", "16"});
    ASSERT_TRUE(file_exists());
    struct stat st;
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    // A draw of the child added to the record would make it larger than 40 bytes.
    EXPECT_EQ(st.st_size, 5 * 4 + 4 + 16);  // only the parent's draw
    // The replay has to match although the record holds the parent's draw alone.
    EXPECT_EQ(probe({"fork-getrandom", "16"}).out, recorded.out);
}

}  // namespace

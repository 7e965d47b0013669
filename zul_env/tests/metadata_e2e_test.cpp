/*
 * File metadata in preloaded programs: inode numbers from the counter,
 * device ids, owners, sizes and time stamps, through the probe and through
 * stat(1) and find(1).
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "child_run.h"

namespace {

const std::string kProbe = ZUL_PROBE;

// Each test gets its own folder with one file of exactly 12 bytes ("twelve bytes", no line feed),
// so a reported size of 12 is the real one and 0 a replaced one.
class ZulMetadata : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = make_temp_dir("zul_meta");
        file_ = dir_ + "/data.txt";
        FILE* f = fopen(file_.c_str(), "w");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // its file.
        ASSERT_NE(f, nullptr);
        fputs("twelve bytes", f);
        fclose(f);
    }
    void TearDown() override { remove_tree(dir_); }

    std::string dir_;
    std::string file_;
};

// The counter starts at ZUL_INODE and wraps at 65536: 70000 - 65536 = 4464. The missing file in
// the middle fails with errno 2 and uses up no number, so the third call gets 4465. One probe run
// makes all three calls, because the count is followed from call to call.
TEST_F(ZulMetadata, InodeCounterAdvancesPerSuccessfulStat)
{
    ChildResult r = run_preloaded({kProbe, "stat", file_, dir_ + "/missing", file_},
                                  {"ZUL_INOLIST=zul_probe", "ZUL_INODE=70000"});
    EXPECT_NE(r.out.find("stat 0 errno 0\nino 4464 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("stat -1 errno 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("stat 0 errno 0\nino 4465 "), std::string::npos) << r.out;
}

TEST_F(ZulMetadata, DeviceIdsOwnersAndTimes)
{
    // Without ZUL_DEV_ID the device is 801. Read as UTC, 2022-02-28 10:42:14 is 1646044934; TZ is
    // set so that the machine's own zone cannot shift the result.
    ChildResult r = run_preloaded({kProbe, "stat", file_},
                                  {"ZUL_DEVIDLIST=zul_probe", "ZUL_UIDLIST=zul_probe", "ZUL_UID=11", "ZUL_GID=12",
                                   "ZUL_FILE_TIME_LIST=zul_probe", "ZUL_TIME=2022-02-28 10:42:14", "TZ=UTC"});
    EXPECT_NE(r.out.find(" dev 801 rdev 2049 uid 11 gid 12 size 12\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("atime 1646044934.000000000 mtime 1646044934.000000000 ctime 1646044934.000000000"),
              std::string::npos)
        << r.out;
    // The sibling calls must replace the device as well. ZUL_DEV_ID changes dev alone: rdev stays
    // 2049.
    for (const char* how : {"lstat", "fstat", "fstatat"}) {
        ChildResult v = run_preloaded({kProbe, how, file_}, {"ZUL_DEVIDLIST=zul_probe", "ZUL_DEV_ID=5"});
        EXPECT_NE(v.out.find(" dev 5 rdev 2049 "), std::string::npos) << how << ": " << v.out;
    }
}

// Files and folders have separate lists. ZUL_FILESIZELIST zeroes a file's size in stat but not in
// statx; ZUL_DIRSIZELIST zeroes a folder's size in both and leaves the file at 12.
TEST_F(ZulMetadata, FileSizeZeroForStatButNotStatx)
{
    const std::vector<std::string> env = {"ZUL_FILESIZELIST=zul_probe"};
    EXPECT_NE(run_preloaded({kProbe, "stat", file_}, env).out.find(" size 0\n"), std::string::npos);
    EXPECT_NE(run_preloaded({kProbe, "statx", file_}, env).out.find(" size 12\n"), std::string::npos);
    // Directories keep their size unless ZUL_DIRSIZELIST names the program.
    EXPECT_EQ(run_preloaded({kProbe, "stat", dir_}, env).out.find(" size 0\n"), std::string::npos);
    const std::vector<std::string> dirs = {"ZUL_DIRSIZELIST=zul_probe"};
    EXPECT_NE(run_preloaded({kProbe, "stat", dir_}, dirs).out.find(" size 0\n"), std::string::npos);
    EXPECT_NE(run_preloaded({kProbe, "statx", dir_}, dirs).out.find(" size 0\n"), std::string::npos);
    EXPECT_NE(run_preloaded({kProbe, "stat", file_}, dirs).out.find(" size 12\n"), std::string::npos);
}

TEST_F(ZulMetadata, StatxTimesIncludeBirth)
{
    // ZUL_TIME is not set, so the default stamp shows: 1646016134, or 2022-02-28 02:42:14 UTC.
    ChildResult r = run_preloaded({kProbe, "statx", file_}, {"ZUL_FILE_TIME_LIST=zul_probe"});
    EXPECT_NE(r.out.find("atime 1646016134.0 btime 1646016134.0 ctime 1646016134.0 mtime 1646016134.0"),
              std::string::npos)
        << r.out;
}

TEST_F(ZulMetadata, StatToolOwnerAndInode)
{
    // ZUL_INODE is not set either, and the first number given out is then 1.
    ChildResult owner = run_preloaded({"stat", "-c", "%u %g %i", file_},
                                      {"ZUL_UIDLIST=stat", "ZUL_UID=4321", "ZUL_GID=99", "ZUL_INOLIST=stat"});
    EXPECT_EQ(owner.out, "4321 99 1\n");
    // ZUL_UID alone does nothing for a program its list does not name. The expected owner comes
    // from a plain run, so the test holds for whichever user runs it.
    ChildResult plain = run_preloaded({"stat", "-c", "%u", file_}, {"ZUL_UIDLIST=ls", "ZUL_UID=4321"});
    EXPECT_EQ(plain.out, run_plain({"stat", "-c", "%u", file_}).out);
}

TEST_F(ZulMetadata, FindTimesUnderTheLists)
{
    const std::vector<std::string> args = {"find", file_, "-printf", "%T@ %A@ %C@\n"};
    const std::string fixed = "1646016134.0000000000 1646016134.0000000000 1646016134.0000000000\n";
    EXPECT_EQ(run_preloaded(args, {"ZUL_FILE_TIME_LIST=find"}).out, fixed);
    // Without ZUL_FILE_TIME_LIST, the white list decides.
    EXPECT_EQ(run_preloaded(args, {"ZUL_WHITELIST=make"}).out, fixed);
    // find keeps the real times when the white list names it, and also when neither variable is
    // set.
    EXPECT_NE(run_preloaded(args, {"ZUL_WHITELIST=find"}).out, fixed);
    EXPECT_NE(run_preloaded(args, {}).out, fixed);
}

}  // namespace

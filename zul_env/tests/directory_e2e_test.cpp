/*
 * Directory order in preloaded programs: ls and find list a folder created
 * in scrambled order sorted (GNU ls sorting in the C locale is the peer),
 * the probe shows the behaviour between calls (deleted and created names,
 * the end of a listing, rewinding, readdir_r's buffer), and nftw delivers
 * sorted walks, keeping FTW_DEPTH's order and FTW_CHDIR's folders.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "child_run.h"

namespace {

const std::string kProbe = ZUL_PROBE;

void touch(const std::string& path) { close(open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644)); }

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

class ZulDirectory : public ::testing::Test {
protected:
    void SetUp() override { dir_ = make_temp_dir("zul_dir"); }
    void TearDown() override { remove_tree(dir_); }

    void make_files(const std::vector<std::string>& names)
    {
        for (const std::string& n : names) {
            touch(dir_ + "/" + n);
        }
    }

    /* Runs a script of the probe over a folder holding a, b and c. */
    std::string steps(const std::string& script, std::vector<std::string> env)
    {
        remove_tree(dir_);
        mkdir(dir_.c_str(), 0700);
        make_files({"b", "a", "c"});
        return run_preloaded({kProbe, "readdir-steps", dir_, script}, std::move(env)).out;
    }

    std::string dir_;
};

TEST_F(ZulDirectory, LsUnsortedComesOutSorted)
{
    make_files({"b", "a", "c", "B", "_u", "a.txt", "a-z", "0"});
    ChildResult ours = run_preloaded({"ls", "-U", "-a", dir_}, {"ZUL_DIRLIST=ls"});
    ChildResult peer = run_plain({"ls", "-a", dir_}, {"LC_ALL=C"});
    ASSERT_EQ(ours.status, 0) << ours.err;
    EXPECT_EQ(ours.out, peer.out);
    EXPECT_EQ(lines(ours.out).front(), ".");
}

TEST_F(ZulDirectory, FindOverALargeFolder)
{
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) {
        names.push_back("n" + std::to_string((i * 1237) % 3000));
    }
    make_files(names);
    ChildResult ours = run_preloaded({"find", dir_}, {"ZUL_DIRLIST=find"});
    ASSERT_EQ(ours.status, 0) << ours.err;
    std::vector<std::string> got = lines(ours.out);
    ASSERT_EQ(got.size(), 3001u);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    // Outside the list the order is the file system's.
    ChildResult real = run_preloaded({"find", dir_}, {"ZUL_DIRLIST=ls"});
    EXPECT_EQ(real.out, run_plain({"find", dir_}).out);
}

TEST_F(ZulDirectory, NamesChangingBetweenCalls)
{
    const std::vector<std::string> listed = {"ZUL_DIRLIST=zul_probe"};
    const std::vector<std::string> once = {"ZUL_DIRLIST=zul_probe", "ZUL_DIRONCELIST=zul_probe"};
    EXPECT_EQ(steps("r r r r r r", listed), ".\n..\na\nb\nc\n(end)\n");
    // A name deleted after the listing was read is skipped.
    EXPECT_EQ(steps("r r r d b r r", listed), ".\n..\na\nc\n(end)\n");
    // At the last entry, the next call rereads at once; with
    // ZUL_DIRONCELIST it ends the listing and only the call after rereads.
    EXPECT_EQ(steps("r r r r r c z r r", listed), ".\n..\na\nb\nc\nz\n(end)\n");
    EXPECT_EQ(steps("r r r r r c y r r", once), ".\n..\na\nb\nc\n(end)\ny\n");
    // Rewinding does not start the sorted listing again: only new names come.
    EXPECT_EQ(steps("r r r r r r w r", listed), ".\n..\na\nb\nc\n(end)\n(end)\n");
    EXPECT_EQ(steps("r r r r r r c x w r r", listed), ".\n..\na\nb\nc\n(end)\nx\n(end)\n");
}

TEST_F(ZulDirectory, ReaddirREndsWithTheCallersBuffer)
{
    make_files({"b", "a"});
    ChildResult r = run_preloaded({kProbe, "readdir_r", dir_}, {"ZUL_DIRLIST=zul_probe"});
    EXPECT_EQ(r.out, ".\n..\na\nb\nend 0 null\nbuffer b\n");
}

class ZulTreeWalkE2e : public ZulDirectory {
protected:
    void SetUp() override
    {
        ZulDirectory::SetUp();
        mkdir((dir_ + "/d").c_str(), 0755);
        mkdir((dir_ + "/d/sub").c_str(), 0755);
        mkdir((dir_ + "/d-x").c_str(), 0755);
        for (const char* f : {"d/b", "d/a", "d/sub/z", "d-x/q", "top"}) {
            touch(dir_ + "/" + f);
        }
    }

    std::vector<std::string> walk(const std::string& flags, const std::string& stop = "")
    {
        std::vector<std::string> argv = {kProbe, "nftw", ".", flags};
        if (!stop.empty()) {
            argv.push_back(stop);
        }
        ChildSpec spec;
        spec.argv = argv;
        spec.env = {"ZUL_NFTWLIST=zul_probe"};
        spec.cwd = dir_;
        std::vector<std::string> paths;
        for (const std::string& line : lines(run_child(spec).out)) {
            paths.push_back(line.substr(0, line.find(' ')));
        }
        return paths;
    }
};

TEST_F(ZulTreeWalkE2e, SortedPreOrder)
{
    EXPECT_EQ(walk(""), (std::vector<std::string>{".", "./d", "./d-x", "./d-x/q", "./d/a", "./d/b", "./d/sub",
                                                  "./d/sub/z", "./top", "nftw"}));
}

TEST_F(ZulTreeWalkE2e, DepthFirstKeepsContentsFirst)
{
    EXPECT_EQ(walk("d"), (std::vector<std::string>{"./d/a", "./d/b", "./d/sub/z", "./d/sub", "./d", "./d-x/q",
                                                   "./d-x", "./top", ".", "nftw"}));
}

TEST_F(ZulTreeWalkE2e, CallbackResultsDoNotStopTheDelivery)
{
    // The callback asks to stop after its first path; every path still comes.
    EXPECT_EQ(walk("", "1").size(), 10u);
}

TEST_F(ZulTreeWalkE2e, ChdirWalksRunInTheVisitedFolders)
{
    ChildSpec spec;
    spec.argv = {kProbe, "nftw", ".", "c"};
    spec.env = {"ZUL_NFTWLIST=zul_probe"};
    spec.cwd = dir_;
    ChildResult ours = run_child(spec);
    spec.preload = false;
    ChildResult real = run_child(spec);
    EXPECT_EQ(ours.out, real.out);
    EXPECT_NE(ours.out.find("./d/sub/z type 0 level 3 base 8 size 0 cwd " + dir_ + "/d/sub\n"), std::string::npos)
        << ours.out;
}

}  // namespace

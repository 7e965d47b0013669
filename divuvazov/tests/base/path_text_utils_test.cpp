/*
 * Checks string helpers for source-file names, trimming and absolute paths. The name and trim
 * checks run from tables and touch no files. The path checks build a small tree with a folder link
 * under /tmp for the test and remove it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "CaseName.h"
#include "base/Divuvazov.h"

namespace fs = std::filesystem;

struct SourceNameCase {
    const char* name;
    bool source;
    bool cppSource;
};

class SourceFileNames : public testing::TestWithParam<SourceNameCase> {};

TEST_P(SourceFileNames, ExtensionDecides)
{
    const SourceNameCase& c = GetParam();
    EXPECT_EQ(Divuvazov::CheckSrcFileName(c.name), c.source) << c.name;
    EXPECT_EQ(Divuvazov::CheckCppSrcFileName(c.name), c.cppSource) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SourceFileNames,
                         testing::Values(SourceNameCase{"a.c", true, false},
                                         SourceNameCase{"dir/b.cpp", true, true},
                                         SourceNameCase{"b.cxx", true, true},
                                         SourceNameCase{"b.cc", true, true},
                                         SourceNameCase{"b.cx", true, true},
                                         SourceNameCase{"src/main.C", false, false},
                                         SourceNameCase{"x.CPP", false, false},
                                         SourceNameCase{"lib.d/readme", false, false},
                                         SourceNameCase{"Makefile", false, false},
                                         SourceNameCase{"a.h", false, false},
                                         SourceNameCase{"a.c.orig", false, false},
                                         SourceNameCase{"a.cppx", false, false},
                                         SourceNameCase{".c", true, false},
                                         SourceNameCase{"", false, false}),
                         [](const testing::TestParamInfo<SourceNameCase>& info) {
                             // gtest takes only letters, digits and underscores in a case name, so
                             // names such as dir/b.cpp cannot be used as they stand.
                             return CaseName(info.param.name);
                         });

struct TrimCase {
    const char* input;
    // Characters to strip, each taken by itself and not as a sequence: with <> the text <a.h>
    // loses < on the left and > on the right.
    const char* set;
    const char* right;
    const char* left;
    const char* both;
};

TEST(StrTrim, RightLeftAndBoth)
{
    const TrimCase cases[] = {
        {"  ab c \t", " \t", "  ab c", "ab c \t", "ab c"},
        {" \t \t", " \t", "", "", ""},
        {"", " ", "", "", ""},
        {"xxaxx", "x", "xxa", "axx", "a"},
        {"abc", "", "abc", "abc", "abc"},
        {"<a.h>", "<>", "<a.h", "a.h>", "a.h"},
    };
    for (const TrimCase& c : cases) {
        // Each call needs its own copy, since trimming changes the string it is given.
        std::string r = c.input;
        std::string l = c.input;
        std::string b = c.input;
        EXPECT_EQ(Divuvazov::StrRightTrim(r, c.set), c.right) << c.input;
        EXPECT_EQ(Divuvazov::StrLeftTrim(l, c.set), c.left) << c.input;
        EXPECT_EQ(Divuvazov::StrTrim(b, c.set), c.both) << c.input;
        EXPECT_EQ(b, c.both);  // the string itself is trimmed
    }
}

class AbsolutePath : public testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp puts the generated name over the X characters.
        char tmpl[] = "/tmp/divuvazov_abs_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        // Resolved first, as /tmp may itself be a link and the expected paths are compared in
        // resolved form.
        root = fs::canonical(tmpl).string();
        fs::create_directories(root + "/real/sub");
        std::ofstream(root + "/real/sub/f.h") << "x\n";
        fs::create_directory_symlink(root + "/real", root + "/link");
    }
    void TearDown() override { fs::remove_all(root); }
    std::string root;
};

TEST_F(AbsolutePath, ResolvesLinksDotsAndRejectsMissing)
{
    // A stale value shows that the result replaces the old text; for a missing file or an empty
    // path it must become empty.
    std::string out = "old";
    Divuvazov::BuildAbsolutePath(out, root + "/link/sub/../sub/./f.h");
    EXPECT_EQ(out, root + "/real/sub/f.h");

    Divuvazov::BuildAbsolutePath(out, root + "/link/");
    EXPECT_EQ(out, root + "/real");

    out = "old";
    Divuvazov::BuildAbsolutePath(out, root + "/missing.h");
    EXPECT_EQ(out, "");

    out = "old";
    Divuvazov::BuildAbsolutePath(out, "");
    EXPECT_EQ(out, "");

    // A relative path resolves against the working folder.
    std::string cwd = fs::current_path().string();
    // The working folder belongs to the whole process, so it is put back before TearDown removes
    // the tree.
    ASSERT_EQ(chdir((root + "/real").c_str()), 0);
    Divuvazov::BuildAbsolutePath(out, "sub/f.h");
    EXPECT_EQ(out, root + "/real/sub/f.h");
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

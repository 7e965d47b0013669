// Whole files read through the file handle with every byte echoed, compared
// byte for byte with the expected ".i" text (the case folder's path stands
// as @DIR@ in the expected files).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/Divuvazov.h"
#include "EchoDriver.h"
#include "GoldenText.h"
#include "LogCapture.h"
#include "TempTree.h"

namespace {
const std::string kFixtures = std::string(DIVUVAZOV_FIXTURES) + "/input_layers/";

struct GoldenCase {
    const char* folder;
    const char* expected;  // file in the folder
    // Passed on to the driver; a folder listed with both values has a separate expected file for
    // each.
    bool gcc;
    const char* sysFolder;  // system include folder inside the case folder, or ""
};

class InputLayersGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(InputLayersGolden, OutputMatchesByteForByte)
{
    const GoldenCase& c = GetParam();
    std::string dir;
    // The driver's input path and the text put in place of @DIR@ both come from this one absolute
    // path. If they differed, file names in the output would not match.
    Divuvazov::BuildAbsolutePath(dir, kFixtures + c.folder);
    ASSERT_FALSE(dir.empty());
    TempTree t;
    std::string outPath = t.Path("out.i");
    // The captured log is shared by the whole test program, so errors left by an earlier test
    // would fail the check after the run.
    LogCapture::Clear();
    {
        // The inner scope destroys the driver before out.i is read back, so whatever its
        // destructor still has to finish is done by then.
        EchoDriver driver(c.gcc);
        // An empty name must be skipped, or the case folder itself would be added as a system
        // folder.
        if (*c.sysFolder != '\0') {
            driver.folders.push_back(dir + "/" + c.sysFolder);
        }
        ASSERT_EQ(driver.Run(dir + "/main.c", outPath), 0);
    }
    EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
    std::string actual = ReadWholeFile(outPath);
    std::string expected = ReadGoldenText(kFixtures + c.folder + "/" + c.expected, dir);
    EXPECT_EQ(actual, expected) << "actual:\n" << VisibleBytes(actual) << "\nexpected:\n" << VisibleBytes(expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, InputLayersGolden,
                         testing::Values(GoldenCase{"plain", "expected.i", false, ""},
                                         GoldenCase{"crlf", "expected.i", false, ""},
                                         GoldenCase{"splice", "expected.i", false, ""},
                                         GoldenCase{"gap", "expected.i", false, ""},
                                         GoldenCase{"include", "expected.i", false, "sys"},
                                         GoldenCase{"markers", "expected.i", false, ""},
                                         GoldenCase{"gccline", "expected.i", false, ""},
                                         GoldenCase{"gccline", "expected-gcc.i", true, ""},
                                         GoldenCase{"gccinclude", "expected.i", false, ""},
                                         GoldenCase{"gccinclude", "expected-gcc.i", true, ""},
                                         GoldenCase{"empty", "expected.i", false, ""}),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                             // GoogleTest needs a different name for each case. The suffix
                             // separates the two runs of one folder, such as "gccline" and
                             // "gccline_gcc"; a second case with the same folder and flag would
                             // clash.
                             std::string name = std::string(info.param.folder) + (info.param.gcc ? "_gcc" : "");
                             return name;
                         });
}  // namespace

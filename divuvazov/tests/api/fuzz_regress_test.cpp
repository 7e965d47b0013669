// Replays the fuzz target's seed corpus and the inputs that once found
// faults (divuvazov/fuzz/corpus, divuvazov/fuzz/regress) under this build's
// sanitizers, one preprocessing run each, as the fuzz target runs them.
// An input whose name holds ".fail." must give -1 with an ERROR line; every
// other input must give 0. Any run that gives -1 must have said why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzRun.h"
#include "LogCapture.h"

namespace {
namespace fs = std::filesystem;

std::vector<std::string> Inputs()
{
    std::vector<std::string> names;
    for (const char* folder : {"corpus", "regress"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(DIVUVAZOV_FUZZ_DIR) / folder)) {
            if (entry.is_regular_file()) {
                names.push_back(std::string(folder) + "/" + entry.path().filename().string());
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string TestName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

class FuzzReplay : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_TRUE(DivuvazovFuzz::Setup(std::string(DIVUVAZOV_FUZZ_DIR) + "/fixture")); }
    void TearDown() override { DivuvazovFuzz::Teardown(); }
};

std::string AllLines()
{
    std::string all;
    for (const auto& line : LogCapture::Lines()) {
        all += line.level + " " + line.file + ":" + line.function + ": " + line.text + "\n";
    }
    return all;
}

TEST_P(FuzzReplay, RunsCleanly)
{
    std::ifstream in(fs::path(DIVUVAZOV_FUZZ_DIR) / GetParam(), std::ios::binary);
    ASSERT_TRUE(in);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool mustFail = GetParam().find(".fail.") != std::string::npos;

    // Twice in one process: a run must not depend on the one before it.
    for (int round = 0; round < 2; ++round) {
        LogCapture::Clear();
        DivuvazovFuzz::RunOutcome outcome =
            DivuvazovFuzz::RunOnce(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ASSERT_NE(outcome.result, -2) << "cannot write " << outcome.sourcePath;
        EXPECT_EQ(outcome.result, mustFail ? -1 : 0) << "round " << round << "\n" << AllLines();
        if (outcome.result != 0) {
            EXPECT_FALSE(LogCapture::Texts("ERROR").empty()) << "failed without an ERROR line\n" << AllLines();
        }
    }
}

// Subjects run one after the other in one process, as the driver runs them:
// a source whose only include request is the same header from the same line
// must not fail because earlier subjects made that request too.
TEST_F(FuzzReplay, SubjectsDoNotCountEachOthersIncludeRequests)
{
    const std::string source = "#include \"config.h\"\nint v = CFG_VERSION;\n";
    for (int run = 0; run < 6; ++run) {
        LogCapture::Clear();
        DivuvazovFuzz::RunOutcome outcome =
            DivuvazovFuzz::RunOnce(reinterpret_cast<const std::uint8_t*>(source.data()), source.size());
        EXPECT_EQ(outcome.result, 0) << "run " << run << "\n" << AllLines();
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzReplay, testing::ValuesIn(Inputs()), TestName);

}  // namespace

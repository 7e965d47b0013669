/*
 * Replays the fuzz target's seed corpus and the inputs that once found
 * faults (recipe_loom/fuzz/corpus, recipe_loom/fuzz/regress) under this
 * build's sanitizers, one reading and dry run each, as the fuzz target
 * takes them. An input whose name holds ".fail." must be refused with a
 * message; every other input must be read and its goals updated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CaseName.h"
#include "FuzzRead.h"

namespace recipe_loom::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> inputs()
{
    std::vector<std::string> names;
    for (const char* folder : {"corpus", "regress"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(RECIPE_LOOM_FUZZ_DIR) / folder)) {
            std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && !name.starts_with(".")) {
                names.push_back(std::string(folder) + "/" + name);
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class FuzzReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzReplay, ReadsOrRefusesWithAMessage)
{
    fs::path path = fs::path(RECIPE_LOOM_FUZZ_DIR) / GetParam();
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fuzz::ReadResult result = fuzz::read_one_makefile(std::string(RECIPE_LOOM_FUZZ_DIR) + "/fixture", text);
    bool should_fail = GetParam().find(".fail.") != std::string::npos;
    EXPECT_EQ(result.outcome, should_fail ? fuzz::ReadOutcome::refused : fuzz::ReadOutcome::read) << result.message;
    if (result.outcome == fuzz::ReadOutcome::refused) {
        EXPECT_FALSE(result.message.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzReplay, ::testing::ValuesIn(inputs()),
                         [](const auto& info) { return case_name(info.param); });

}  // namespace
}  // namespace recipe_loom::testing

// The architecture labels beside the compilers: every source of
// fixtures/arch_oracle marks each group with a line "group_N;" (N: the line
// of its directive); the platforms whose compilers keep that line, over a
// few -march values each, must be the label that the preprocessor gives the
// group, with the tool's architecture tables as white lists. A group that
// the preprocessor records no line for (nested in a group the host skips)
// is not compared.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ArchTables.h"
#include "CaseName.h"
#include "cond_run_driver.h"

namespace {

const std::string kFixtures = std::string(DIVUVAZOV_FIXTURES) + "/arch_oracle";

struct PlatformCompiler {
    std::uint32_t platform;
    const char* compiler;
    std::vector<const char*> variants;
};

// The 64-bit compilers of the three platforms; the "other" platform has
// several processors.
const std::vector<PlatformCompiler> kCompilers = {
    {Divuvazov::PLATFORM_X86, "gcc",
     {"", "-march=x86-64-v2", "-march=haswell", "-march=skylake-avx512", "-march=znver3", "-mno-sse4.2"}},
    {Divuvazov::PLATFORM_ARM, "aarch64-linux-gnu-gcc",
     {"", "-march=armv8-a+nosimd", "-march=armv8-a+crc", "-march=armv8.2-a+sve", "-march=armv9-a"}},
    {Divuvazov::PLATFORM_OTHERS, "powerpc64le-linux-gnu-gcc", {"", "-mcpu=power9", "-mno-vsx"}},
    {Divuvazov::PLATFORM_OTHERS, "s390x-linux-gnu-gcc", {"", "-march=z15"}},
    {Divuvazov::PLATFORM_OTHERS, "riscv64-linux-gnu-gcc", {"", "-march=rv64imac -mabi=lp64"}},
};

// The marks that compiler keeps in the preprocessed source under variant.
std::set<int> KeptMarks(const std::string& compiler, const std::string& variant, const std::string& source)
{
    const std::string command = compiler + " " + variant + " -E -P -x c " + source + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    std::set<int> marks;
    if (pipe == nullptr) {
        return marks;
    }
    std::string text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        text += buffer;
    }
    EXPECT_EQ(::pclose(pipe), 0) << command << "\n" << text;
    static const std::regex mark("group_([0-9]+);");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), mark); it != std::sregex_iterator(); ++it) {
        marks.insert(std::stoi((*it)[1].str()));
    }
    return marks;
}

std::map<std::string, std::uint32_t> TableWhiteList()
{
    std::map<std::string, std::uint32_t> lists;
    for (std::string_view name : model::macro::MACROS_X86) {
        lists[std::string(name)] |= Divuvazov::PLATFORM_X86;
    }
    for (std::string_view name : model::macro::MACROS_ARM) {
        lists[std::string(name)] |= Divuvazov::PLATFORM_ARM;
    }
    for (std::string_view name : model::macro::MACROS_OTHER) {
        lists[std::string(name)] |= Divuvazov::PLATFORM_OTHERS;
    }
    return lists;
}

class ArchLabelsOracle : public ::testing::TestWithParam<std::string> {};

TEST_P(ArchLabelsOracle, LabelsAreThePlatformsWhoseCompilersTakeTheGroup)
{
    const std::string path = kFixtures + "/" + GetParam();
    const std::string text = ReadWholeFile(path);
    ASSERT_FALSE(text.empty());

    // Directive line -> the platforms whose compilers keep its mark.
    std::map<int, std::uint32_t> kept;
    for (const PlatformCompiler& c : kCompilers) {
        for (const char* variant : c.variants) {
            for (int line : KeptMarks(c.compiler, variant, path)) {
                kept[line] |= c.platform;
            }
        }
    }

    const CondRun run = RunCondSource({{"main.c", text}}, TableWhiteList());
    ASSERT_EQ(run.rc, 0);
    std::map<int, std::uint32_t> labels;
    for (const CondMacroBlock& block : run.blocks) {
        labels[static_cast<int>(block.GetStartLine().lineNum)] = block.GetStartLine().platformType;
        for (const Divuvazov::CondMacroLine& elif : block.GetElifLine()) {
            labels[static_cast<int>(elif.lineNum)] = elif.platformType;
        }
        if (block.GetElseLine().lineNum != 0) {
            labels[static_cast<int>(block.GetElseLine().lineNum)] = block.GetElseLine().platformType;
        }
    }
    ASSERT_FALSE(labels.empty());
    for (const auto& [line, label] : labels) {
        const auto it = kept.find(line);
        EXPECT_EQ(label, it == kept.end() ? 0U : it->second) << GetParam() << ": the group of line " << line;
    }
}

std::vector<std::string> Fixtures()
{
    std::vector<std::string> names;
    for (const char* name : {"features.c", "identity_chain.c", "levels.c", "nested.c"}) {
        names.push_back(name);
    }
    return names;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ArchLabelsOracle, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return CaseName(info.param); });

}  // namespace

// The architecture labels of the ".json" result through the library and the
// host's gcc: every source of fixtures/arch_labels gives the blocks and the
// architecture macro uses that fixtures/arch_labels/expected.txt lists for
// it, with white lists that name the architecture macros of the sources.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "IfaceLibrary.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(DIVUVAZOV_FIXTURES) + "/arch_labels";

std::string Bits(const nlohmann::json& list)
{
    std::string text;
    for (const auto& bit : list) {
        text += (text.empty() ? "" : ",") + std::to_string(bit.get<int>());
    }
    return text.empty() ? "-" : text;
}

// The lines of expected.txt's form for the blocks and macro uses of source
// in a ".json" result.
std::vector<std::string> LabelLines(const nlohmann::json& result, const std::string& source, const std::string& name)
{
    std::vector<std::string> lines;
    for (const auto& group : result["blockListInFile"]) {
        for (const auto& block : group["blockList"]) {
            if (block["fileName"] != source) {
                continue;
            }
            std::string elifs;
            for (const auto& line : block.value("elifLine", nlohmann::json())) {
                elifs += (elifs.empty() ? "" : ",") + std::to_string(line.get<int>());
            }
            lines.push_back(name + " block " + std::to_string(block["startLine"].get<int>()) + " elif=" + elifs +
                            " else=" + (block.value("elseLine", nlohmann::json()).is_null() ? "-" : block["elseLine"].dump()) +
                            " end=" + block["endLine"].dump() + " arch=" + Bits(block["archType"]) +
                            " else-arch=" + Bits(block.value("elseType", nlohmann::json())));
        }
    }
    for (const auto& use : result["usedMacroList"]) {
        if (use["fileName"] == source) {
            lines.push_back(name + " macro " + use["macroName"].get<std::string>() + ":" +
                            use["macroLine"].dump() + " arch=" + Bits(use["archType"]));
        }
    }
    return lines;
}

std::vector<std::string> ExpectedLines(const std::string& name)
{
    std::ifstream in(kFixtures + "/expected.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + " ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> FixtureNames()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kFixtures)) {
        if (entry.path().extension() == ".c") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// All fixtures in one process with one copy of the library, which asks the
// host's gcc once.
TEST(ArchLabels, EveryFixtureListsTheExpectedLabels)
{
    ASSERT_TRUE(DIVUVAZOV_LIBRARY_BUILT);
    TempTree tree;
    DivuvazovLibrary lib;
    ASSERT_TRUE(lib.Load(CopyLibrary(tree, "lib")));
    const std::string cfg = WriteLogCfg(tree, "log", "divuvazov.log");
    const std::string out = tree.MakeDir("out");
    const std::vector<std::string> names = FixtureNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string source = tree.Write("src/" + name, ReadWholeFile(kFixtures + "/" + name));
        void* subject = lib.create(cfg.c_str());
        lib.setSrc(subject, source.c_str());
        lib.setOutputPath(subject, out.c_str());
        const char* x86[] = {"__x86_64__", "__i386__", "__SSE2__", "__AVX2__", "__BMI2__"};
        const char* arm[] = {"__aarch64__", "__arm__", "__ARM_NEON"};
        const char* other[] = {"__mips", "__powerpc__"};
        lib.setWhiteList(subject, x86, 5, "X86");
        lib.setWhiteList(subject, arm, 3, "ARM");
        lib.setWhiteList(subject, other, 2, "OTHERS");
        const int rc = lib.process(subject);
        lib.release(subject);
        ASSERT_EQ(rc, 0) << ReadWholeFile(tree.Path("log/divuvazov.log"));

        const std::string stem = fs::path(name).stem().string();
        const auto result = nlohmann::json::parse(ReadWholeFile(out + "/" + stem + ".json"));
        EXPECT_EQ(LabelLines(result, source, name), ExpectedLines(name)) << result.dump(1);
    }
}

}  // namespace

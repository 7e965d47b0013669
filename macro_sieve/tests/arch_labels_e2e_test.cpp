// The architecture labels that a porting user reads, through the driver's
// preprocessing step with the real preprocessor and the tool's architecture
// tables as white lists: every source of divuvazov's arch_labels fixtures
// gives the blocks and architecture macro uses that its expected.txt lists.
#include "tessel/KitConfig.h"
#include "tessel/PreProcess.h"
#include "tessel/model/Macro.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string bits_of(const nlohmann::json& list)
{
    std::string text;
    for (const auto& bit : list) {
        text += (text.empty() ? "" : ",") + std::to_string(bit.get<int>());
    }
    return text.empty() ? "-" : text;
}

// The lines of expected.txt's form for the blocks and macro uses of source.
std::vector<std::string> label_lines(const nlohmann::json& result, const std::string& source, const std::string& name)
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
            lines.push_back(name + " block " + block["startLine"].dump() + " elif=" + elifs +
                            " else=" + (block.value("elseLine", nlohmann::json()).is_null() ? "-" : block["elseLine"].dump()) +
                            " end=" + block["endLine"].dump() + " arch=" + bits_of(block["archType"]) +
                            " else-arch=" + bits_of(block.value("elseType", nlohmann::json())));
        }
    }
    for (const auto& use : result["usedMacroList"]) {
        if (use["fileName"] == source) {
            lines.push_back(name + " macro " + use["macroName"].get<std::string>() + ":" + use["macroLine"].dump() +
                            " arch=" + bits_of(use["archType"]));
        }
    }
    return lines;
}

std::vector<std::string> expected_lines(const std::string& name)
{
    std::ifstream in(std::string(ARCH_LABEL_FIXTURES) + "/expected.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + " ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> fixture_names()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ARCH_LABEL_FIXTURES)) {
        if (entry.path().extension() == ".c") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// All fixtures in one process: the library asks the host's gcc once.
TEST(ArchLabels, EveryFixtureListsTheExpectedLabels)
{
    const fs::path top = fs::temp_directory_path() / ("arch_labels_" + std::to_string(::getpid()));
    fs::create_directories(top / "tool/divuvazov/conf");
    fs::create_directories(top / "src");
    fs::create_directories(top / "out");
    std::ofstream(top / "tool/divuvazov/conf/DivuvazovLogCfg.json")
        << "{\"autoReload\": false, \"backupCount\": 1, \"logFile\": \"divuvazov.log\", "
           "\"logHeaderFormat\": \"%level\", \"logLevel\": \"ERROR\", \"logPath\": \""
        << (top / "log").string() << "\", \"logSize\": 10485760}\n";
    tessel::KitConfig::tool_root_dir = (top / "tool").string();
    tessel::KitConfig::divuvazov_lib_file = REAL_DIVUVAZOV_PATH;

    const std::vector<std::string> names = fixture_names();
    ASSERT_FALSE(names.empty());
    model::macro::WhiteLists lists;
    tessel::RoadSettings settings{lists, "x86_64"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string source = (top / "src" / name).string();
        fs::copy_file(std::string(ARCH_LABEL_FIXTURES) + "/" + name, source, fs::copy_options::overwrite_existing);
        tessel::PreProcess run(source, {}, (top / "out").string(), settings);
        ASSERT_EQ(run.call_preprocess("", {}), 0) << read_text((top / "log/divuvazov.log").string());
        const auto result =
            nlohmann::json::parse(read_text((top / "out" / fs::path(name).stem()).string() + ".json"));
        EXPECT_EQ(label_lines(result, source, name), expected_lines(name)) << result.dump(1);
    }
    std::error_code ignored;
    fs::remove_all(top, ignored);
}

}  // namespace

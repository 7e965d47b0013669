// The architecture labels that a porting user reads, through the driver's
// preprocessing step with the real preprocessor and the tool's architecture
// tables as white lists: every source of divuvazov's arch_labels fixtures
// gives the blocks and architecture macro uses that its expected.txt lists.
#include "ArchLabelLines.h"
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

    const std::vector<std::string> names = ArchLabelLines::Sources(ARCH_LABEL_FIXTURES);
    ASSERT_FALSE(names.empty());
    for (const std::string& header : ArchLabelLines::Sources(ARCH_LABEL_FIXTURES, ".h")) {
        fs::copy_file(std::string(ARCH_LABEL_FIXTURES) + "/" + header, top / "src" / header,
                      fs::copy_options::overwrite_existing);
    }
    // The fixtures' system folders: on an x86-64 host the tool gives the
    // host's own, so they come as include folders, and their headers say
    // that they are system headers.
    const fs::path sysinclude = top / "sysinclude";
    fs::copy(std::string(ARCH_LABEL_FIXTURES) + "/sysinclude", sysinclude, fs::copy_options::recursive);
    const std::vector<std::string> folders{sysinclude.string(), (sysinclude / "x86_64-linux-gnu").string()};
    model::macro::WhiteLists lists;
    tessel::RoadSettings settings{lists, "x86_64"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string source = (top / "src" / name).string();
        fs::copy_file(std::string(ARCH_LABEL_FIXTURES) + "/" + name, source, fs::copy_options::overwrite_existing);
        tessel::PreProcess run(source, folders, (top / "out").string(), settings);
        ASSERT_EQ(run.call_preprocess("", {}), 0) << read_text((top / "log/divuvazov.log").string());
        const auto result =
            nlohmann::json::parse(read_text((top / "out" / fs::path(name).stem()).string() + ".json"));
        EXPECT_EQ(ArchLabelLines::Of(result, source, name), ArchLabelLines::Expected(ARCH_LABEL_FIXTURES, name))
            << result.dump(1);
    }
    std::error_code ignored;
    fs::remove_all(top, ignored);
}

}  // namespace

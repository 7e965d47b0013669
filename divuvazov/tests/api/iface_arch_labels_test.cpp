// The architecture labels of the ".json" result through the library and the
// host's gcc: every source of fixtures/arch_labels gives the blocks and the
// architecture macro uses that fixtures/arch_labels/expected.txt lists for
// it, with white lists that name the architecture macros of the sources,
// and with fixtures/arch_labels/sysinclude and its folders as the system
// folders, as the driver gives its own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ArchLabelLines.h"
#include "IfaceLibrary.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(DIVUVAZOV_FIXTURES) + "/arch_labels";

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
    const std::vector<std::string> names = ArchLabelLines::Sources(kFixtures);
    ASSERT_FALSE(names.empty());
    for (const std::string& header : ArchLabelLines::Sources(kFixtures, ".h")) {
        tree.Write("src/" + header, ReadWholeFile(kFixtures + "/" + header));
    }
    const std::string sysinclude = tree.Path("sysinclude");
    fs::copy(kFixtures + "/sysinclude", sysinclude, fs::copy_options::recursive);
    std::vector<std::string> systemFolders{sysinclude};
    for (const auto& entry : fs::directory_iterator(sysinclude)) {
        systemFolders.push_back(entry.path().string());
    }
    std::vector<const char*> systemPaths;
    for (const std::string& folder : systemFolders) {
        systemPaths.push_back(folder.c_str());
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string source = tree.Write("src/" + name, ReadWholeFile(kFixtures + "/" + name));
        void* subject = lib.create(cfg.c_str());
        lib.setSrc(subject, source.c_str());
        lib.setOutputPath(subject, out.c_str());
        lib.setSys(subject, systemPaths.data(), static_cast<int>(systemPaths.size()));
        const char* x86[] = {"__x86_64__", "__i386__", "__SSE2__", "__AVX2__", "__BMI2__"};
        const char* arm[] = {"__aarch64__", "__arm__", "__ARM_NEON", "__ARM_NEON__", "__ARM_ARCH", "_M_ARM64EC"};
        const char* other[] = {"__mips", "__powerpc__", "__ia64__", "__s390x__"};
        lib.setWhiteList(subject, x86, 5, "X86");
        lib.setWhiteList(subject, arm, 6, "ARM");
        lib.setWhiteList(subject, other, 4, "OTHERS");
        const int rc = lib.process(subject);
        lib.release(subject);
        ASSERT_EQ(rc, 0) << ReadWholeFile(tree.Path("log/divuvazov.log"));

        const std::string stem = fs::path(name).stem().string();
        const auto result = nlohmann::json::parse(ReadWholeFile(out + "/" + stem + ".json"));
        EXPECT_EQ(ArchLabelLines::Of(result, source, name), ArchLabelLines::Expected(kFixtures, name))
            << result.dump(1);
    }
}

}  // namespace

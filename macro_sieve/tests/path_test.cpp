// Install root and prefix, path text helpers and the tool's computed paths.
#include "tessel/CustomizePath.h"
#include "tessel/KitConfig.h"
#include "workbaycommon/LoggerHandler.h"
#include "workbaycommon/PathText.h"
#include "workbaycommon/PathUtil.h"

#include <gtest/gtest.h>

using namespace workbaycommon;

// Checks path handling that works on text: finding the install root in a folder name, joining and
// normalising, and naming the log configuration. The root and the prefix come from the same
// folder, but the root keeps its closing slash while the prefix ends before the Workbay folder.
// One test also fills the static paths of KitConfig, which stay set after it ends.
TEST(InstallRoot, TakesThePathUpToTheLastWorkbayFolder)
{
    struct Case {
        const char* folder;
        const char* root;
        const char* prefix;
    } cases[] = {
        {"/opt/a/Workbay/x/Workbay/workbayplugins/tessel/cmd/bin", "/opt/a/Workbay/x/Workbay/", "/opt/a/Workbay/x"},
        {"/srv/Workbay/workbayplugins/tessel/cmd/bin", "/srv/Workbay/", "/srv"},
        {"/srv/Workbay", "/srv/Workbay/", "/srv"},
        {"/Workbay/bin", "/Workbay/", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathUtil::root_of_folder(c.folder), c.root) << c.folder;
        EXPECT_EQ(tessel::CustomizePath::prefix_of_folder(c.folder), c.prefix) << c.folder;
    }
}

TEST(InstallRoot, FoldersOutsideAnyWorkbayFolderHaveNoRoot)
{
    // Only a whole path component spelt exactly "Workbay" counts, so other case, a longer name or
    // a different start gives no match.
    for (const char* folder : {"/opt/workbay/bin", "/opt/Workbayx/bin", "/opt/xWorkbay/bin", "", "/"}) {
        EXPECT_THROW(PathUtil::root_of_folder(folder), std::runtime_error) << folder;
    }
}

TEST(PathText, JoinsAndNormalises)
{
    EXPECT_EQ(path_join("a", "b"), "a/b");
    EXPECT_EQ(path_join("a/", "b"), "a/b");
    // An absolute second part replaces the first instead of being appended.
    EXPECT_EQ(path_join("a", "/b"), "/b");
    EXPECT_EQ(path_join("", "b"), "b");
    EXPECT_EQ(path_join({"ws", "tools", "scan"}), "ws/tools/scan");
    // The double slash collapses, "." is dropped and ".." cancels "c", which leaves "/a/b" without
    // a closing slash.
    EXPECT_EQ(path_normalize("/a//b/./c/../"), "/a/b");
    // The first ".." cancels "a"; the second has nothing left to cancel and must stay in a
    // relative path. At the root, as in the next check, it is dropped.
    EXPECT_EQ(path_normalize("a/../.."), "..");
    EXPECT_EQ(path_normalize("/.."), "/");
    EXPECT_EQ(path_normalize(""), ".");
    EXPECT_EQ(path_dirname("/a/b/c"), "/a/b");
    EXPECT_EQ(path_dirname("/c"), "/");
    // Without a slash there is no folder part, so the result is empty, while "/c" keeps the root.
    EXPECT_EQ(path_dirname("c"), "");
}

TEST(KitConfig, ComputesTheToolPathsFromThePrefix)
{
    tessel::KitConfig::init_tool_data(tessel::CustomizePath("/opt/a"), "/opt/a/Workbay/", "/opt/a/bin/macro_sieve");
    EXPECT_EQ(tessel::KitConfig::tool_root_dir, "/opt/a/Workbay/workbayplugins/tessel");
    EXPECT_EQ(tessel::KitConfig::root_dir, "/opt/a/Workbay/workbayplugins/tessel/cmd");
    EXPECT_EQ(tessel::KitConfig::divuvazov_lib_file,
              "/opt/a/Workbay/workbayplugins/tessel/divuvazov/lib/zadozadavaza.so");
    EXPECT_EQ(tessel::KitConfig::divuvazov_temp_dir, "/opt/a/Workbay/workbayplugins/tessel/cmd/pre_tmp");
    EXPECT_EQ(tessel::KitConfig::CHANGE_USER_BIN, "/opt/a/Workbay/tools/seatswap");
    // Unlike the other paths here, this one stays relative and does not contain the prefix.
    EXPECT_EQ(tessel::KitConfig::dependency_dictionary_config_path,
              "config/dependency_dictionary/dependency_dictionary_config.json.bz2.cipher");
    EXPECT_EQ(tessel::KitConfig::current_dir, "/opt/a/bin/macro_sieve");
}

TEST(LoggerHandler, NamesThePluginConfigurationAfterFolderAndFile)
{
    EXPECT_EQ(LoggerHandler::config_file_name("tessel", "tessel.log"), "tessel_tessel_cfg.json");
    // The folder parts are taken from last to first, "b_a", and the file name is cut at its first
    // dot, "x".
    EXPECT_EQ(LoggerHandler::config_file_name("a/b", "x.y.log"), "b_a_x_cfg.json");
    // Empty parts from extra slashes leave no additional underscores.
    EXPECT_EQ(LoggerHandler::config_file_name("/a//b/", "plain"), "b_a_plain_cfg.json");
    EXPECT_EQ(LoggerHandler::config_file_name("", "c.log"), "c_cfg.json");
}

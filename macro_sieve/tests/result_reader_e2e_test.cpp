// The result reader end to end in a fake install tree with the real
// preprocessor: the parameter file for two sources that differ only in their
// extension, the run through the seatswap launcher and the installed
// macro_sieve, the return codes and the code segments of the ".i" results;
// then a second run in which one source fails, whose earlier result must not
// count as success; and sources whose paths climb with "..", whose folders
// stay under the output root.
#include "support/FakeInstall.h"
#include "tessel/CustomizePath.h"
#include "tessel/DivuvazovParser.h"
#include "tessel/KitConfig.h"
#include "workbaycommon/PathUtil.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;
using tessel::DivuvazovParser;
using tessel::DivuvazovTask;

namespace {

// Drives DivuvazovParser from a task to results that are read back, with real programs placed in a
// fake install. set_up_launcher must run first, because it puts the launcher and the library in
// place and sets the process-wide paths that the parser works from. do_exclude_divuvazov then
// writes the argument file, runs the tool and fills the task's outpath_dict, and the static
// helpers turn an output folder and its source into a return code and result files. Each test ends
// by clearing the root path, so that later tests do not inherit a removed tree.
void copy_into(const std::string& from, const std::string& to, fs::perms perms)
{
    fs::create_directories(fs::path(to).parent_path());
    // A copy onto an existing file would fail without this option, and the fake install may
    // already have a file there.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, perms);
}

std::string current_user()
{
    const passwd* entry = ::getpwuid(::getuid());
    // A user id without an account entry gives a null pointer, so "root" stands in for the name.
    return entry != nullptr ? entry->pw_name : "root";
}

// The launcher and the real preprocessor in the fake install, and the tool's
// paths computed from it.
void set_up_launcher(mstest::FakeInstall& install)
{
    ::chmod(install.top().c_str(), 0755);
    // These bits make 0755: everybody may run the file, only the owner may change it. The data
    // files below get 0644.
    const auto exec = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec;
    const auto data = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    // root() already ends with a slash and tool_root() does not, hence the different joins here
    // and in the next line.
    copy_into(SEATSWAP_BIN, install.root() + sw_layout::kSeatswap, exec);
    copy_into(REAL_DIVUVAZOV_PATH, install.tool_root() + "/" + sw_layout::kDivuvazovLib, data);
    install.write_file(mstest::FakeInstall::in_tool(sw_layout::kDivuvazovLogCfg),
                       mstest::FakeInstall::log_cfg_text(install.top()));
    install.write_file(mstest::FakeInstall::in_tool("config/DefaultLogCfg.json"),
                       mstest::FakeInstall::log_cfg_text(install.top()));

    // Both settings are global to the process, and each fake install has its own location, so
    // every test has to set them again.
    workbaycommon::PathUtil::set_root_dir_path(install.root());
    tessel::KitConfig::init_tool_data(tessel::CustomizePath(install.top()), install.root(), install.driver());
}

}  // namespace

TEST(ResultReader, RunsThroughTheLauncherAndReadsTheResultsBack)
{
    mstest::FakeInstall install;
    set_up_launcher(install);

    const std::string user = current_user();
    const std::string space = install.root() + "workspace/" + user + "/tessel";
    const std::string c_source = space + "/scan/x/a.c";
    const std::string cpp_source = space + "/scan/x/a.cpp";
    const std::string text = "int common;\n#ifdef __x86_64__\nint wide_x86;\n#else\nint other;\n#endif\n";
    fs::create_directories(fs::path(c_source).parent_path());
    std::ofstream(c_source) << text;
    std::ofstream(cpp_source) << text << "int cpp_only;\n";

    DivuvazovTask task;
    // The user path has the form space/tools/scan/divuvazov; the checks on items 3 and 4 below
    // expect the space and "scan" as separate values.
    task.divuvazov_user_path = space + "/tools/scan/divuvazov";
    task.worker = user;
    task.work_temp_dir = "scan";
    task.previson_params = {{c_source, {}, {"EXTRA=1"}}, {cpp_source, {}, {}}};
    DivuvazovParser parser(user, install.top() + "/out");
    parser.do_exclude_divuvazov(task);

    auto params = nlohmann::ordered_json::parse(mstest::read_file(task.divuvazov_user_path + "/divuvazov_arguments.json"));
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[c_source].size(), 6u) << "no customized macros, six items";
    EXPECT_EQ(params[c_source][3], space);
    EXPECT_EQ(params[c_source][4], "scan");
    // The argument file may be read and written by its owner only.
    EXPECT_EQ(mstest::file_mode(task.divuvazov_user_path + "/divuvazov_arguments.json"), 0600u);

    const std::string c_out = task.outpath_dict.at(c_source);
    const std::string cpp_out = task.outpath_dict.at(cpp_source);
    // The folder repeats the path below "scan" and keeps the full file name, extension included.
    // Otherwise a.c and a.cpp would share one folder and overwrite each other's results.
    EXPECT_EQ(c_out, install.top() + "/out/x/a.c");
    EXPECT_EQ(cpp_out, install.top() + "/out/x/a.cpp");
    // Fatal checks, because the code below reads result files that exist only after a successful
    // run.
    ASSERT_EQ(DivuvazovParser::get_divuvazov_return_code(c_out, c_source), 0);
    ASSERT_EQ(DivuvazovParser::get_divuvazov_return_code(cpp_out, cpp_source), 0);

    const std::string c_text = mstest::read_file(DivuvazovParser::get_i_file(c_out, c_source));
    auto segments = parser.get_code_segment(c_text, "int (\\w+);", std::regex::ECMAScript, {c_source});
    std::vector<std::string> names;
    for (const auto& segment : segments) {
        EXPECT_EQ(segment.filepath, c_source);
        for (const auto& match : segment.block_match) {
            // Index 0 is the first captured group and not the whole match: the names compared
            // below are "common", not "int common;".
            names.push_back(match.at(0));
        }
    }
    // "other" must be missing, since the #else branch is dropped when __x86_64__ counts as
    // defined.
    EXPECT_EQ(names, (std::vector<std::string>{"common", "wide_x86"})) << c_text;
    const std::string cpp_text = mstest::read_file(DivuvazovParser::get_i_file(cpp_out, cpp_source));
    EXPECT_NE(cpp_text.find("cpp_only"), std::string::npos) << "each source has results of its own";
    auto json = nlohmann::json::parse(mstest::read_file(DivuvazovParser::get_json_file(c_out, c_source)));
    auto blocks = parser.preprocess_for_macro(json["blockListInFile"], {c_source});
    ASSERT_EQ(blocks[c_source].size(), 1u);
    EXPECT_EQ(blocks[c_source][0].start_line, 2);

    // A second run in which a.cpp is gone: its earlier results are removed
    // before the run, so it is not reported as a success.
    fs::remove(cpp_source);
    // The user folder with the old argument file goes too, so the second run has to create it
    // afresh.
    fs::remove_all(task.divuvazov_user_path);
    parser.do_exclude_divuvazov(task);
    EXPECT_EQ(DivuvazovParser::get_divuvazov_return_code(c_out, c_source), 0);
    EXPECT_EQ(DivuvazovParser::get_divuvazov_return_code(cpp_out, cpp_source), -1);

    workbaycommon::PathUtil::set_root_dir_path("");
}

TEST(ResultReader, SourcesWithDotDotNeverGetAFolderOutsideTheOutputRoot)
{
    mstest::FakeInstall install;
    set_up_launcher(install);
    const std::string user = current_user();
    const std::string space = install.root() + "workspace/" + user + "/tessel";
    // The levels a/b/c/d give a climbing path room to go up while it stays inside the temporary
    // install, where the test can watch it.
    const std::string out = install.top() + "/a/b/c/d/out";

    // Earlier results where the unresolved folder of the climbing source
    // would have been; they are not the run's to remove.
    const std::string climbing = space + "/scan/../../../../etc/cron.d/a.c";
    // Joined to the output root unresolved, the four ".." would remove out, d, c and b and arrive
    // at this folder under "a".
    const std::string outside = install.top() + "/a/etc/cron.d/a.c";
    fs::create_directories(outside);
    std::ofstream(outside + "/a.i") << "kept\n";
    std::ofstream(outside + "/a.json") << "{}\n";
    // Six ".." climb above the output root and even above the install's top folder, so no folder
    // below the root fits this source.
    const std::string relative = "../../../../../../etc/cron.d/b.c";

    const std::string plain = space + "/scan/p.c";
    fs::create_directories(space + "/scan");
    std::ofstream(plain) << "int p;\n";

    DivuvazovTask task;
    task.divuvazov_user_path = space + "/tools/scan/divuvazov";
    task.worker = user;
    task.work_temp_dir = "scan";
    // A climbing source, a refused one and a plain one share a run, to show that the first two do
    // not hinder the third.
    task.previson_params = {{climbing, {}, {}}, {relative, {}, {}}, {plain, {}, {}}};
    DivuvazovParser parser(user, out);
    parser.do_exclude_divuvazov(task);

    EXPECT_EQ(mstest::read_file(outside + "/a.i"), "kept\n");
    EXPECT_TRUE(fs::exists(outside + "/a.json"));
    const std::string resolved = task.outpath_dict.at(climbing);
    // rfind with position 0 tests only the beginning, so 0 means that the folder lies under the
    // output root.
    EXPECT_EQ(resolved.rfind(out + "/", 0), 0u) << resolved;
    EXPECT_EQ(task.outpath_dict.at(relative), "") << "a folder that climbs out is refused";
    // The empty folder of a refused source reads as a failure, so a caller needs no separate check
    // for it.
    EXPECT_EQ(DivuvazovParser::get_divuvazov_return_code(task.outpath_dict.at(relative), relative), -1);
    EXPECT_EQ(DivuvazovParser::get_divuvazov_return_code(resolved, climbing), -1) << "the source is not there";
    // The ordinary source still succeeds in the same run.
    EXPECT_EQ(DivuvazovParser::get_divuvazov_return_code(task.outpath_dict.at(plain), plain), 0);

    auto params = nlohmann::ordered_json::parse(mstest::read_file(task.divuvazov_user_path + "/divuvazov_arguments.json"));
    // Three sources less the refused one leave two.
    EXPECT_EQ(params.size(), 2u);
    EXPECT_FALSE(params.contains(relative)) << "the refused source is not handed to macro_sieve";
    for (const auto& entry : params) {
        // Item 5 is the output folder that macro_sieve itself receives, so the rule is checked on
        // the handed-over file and not just in the task.
        EXPECT_EQ(entry[5].get<std::string>().rfind(out + "/", 0), 0u) << entry.dump();
    }
    workbaycommon::PathUtil::set_root_dir_path("");
}

// The per-file road through the divuvazov spy, in this process: the calls and
// their order, the white lists over several entries, the aarch64-only system
// folders and one loaded copy per work folder.
#include "support/FakeInstall.h"
#include "support/SpyRecord.h"
#include "tessel/CustomizePath.h"
#include "tessel/DriverEntry.h"
#include "tessel/KitConfig.h"
#include "tessel/PreProcessBin.h"
#include "tessel/model/Macro.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace mstest;

namespace {

// Runs the driver's loop inside the test process against a spy library that writes each call it
// gets to a log. SetUp points the static tool paths and the spy's log variable at a new fake
// install, entry builds one parameter list, and run_entries writes the lists to a file, runs the
// loop and returns the captured output. Tests then read the log back and check the order, values
// and counters of the calls. Since nothing runs in a child process, loaded copies and their
// counters last from one entry to the next.
class Road : public ::testing::Test {
protected:
    Road() : install_(options()) {}

    static FakeInstall::Options options()
    {
        FakeInstall::Options o;
        // The loop is called directly, so the install needs no driver program.
        o.with_driver = false;
        o.with_liblog = false;
        return o;
    }

    void SetUp() override
    {
        // The tool paths are static, so they must be set for each test's own install before an
        // entry runs.
        tessel::KitConfig::init_tool_data(tessel::CustomizePath(install_.top()), install_.root(), "macro_sieve");
        calls_ = install_.top() + "/divuvazov.calls";
        ::setenv("DIVUVAZOV_SPY_LOG", calls_.c_str(), 1);
        ::unsetenv("DIVUVAZOV_SPY_PROCESS");
        workspace_ = install_.top() + "/ws";
        work_ = install_.add_work_folder(workspace_, "scan");
        source_ = install_.write_file("src/a.c", "int a;\n");
    }

    // The variable belongs to the whole process and would otherwise lead later tests to this
    // test's log.
    void TearDown() override { ::unsetenv("DIVUVAZOV_SPY_LOG"); }

    std::vector<std::string> calls() const { return read_lines(calls_); }

    nlohmann::ordered_json entry(const std::string& work_name, const std::string& customized = "",
                                 bool seven = false) const
    {
        nlohmann::ordered_json list = {source_,   {install_.top() + "/src"}, {"A=1"}, workspace_,
                                       work_name, install_.top() + "/out"};
        // `seven` adds the last item even when it is empty, which is not the same as a list of six
        // items.
        if (seven || !customized.empty()) {
            list.push_back(customized);
        }
        return list;
    }

    // Runs the driver's loop over `entries` (keys "e0", "e1", ...); returns standard output.
    std::string run_entries(const std::vector<nlohmann::ordered_json>& entries, const std::string& machine = "x86_64")
    {
        // Started as an object on purpose: a default JSON value is null and would be written as
        // "null" if there were no entries.
        nlohmann::ordered_json document = nlohmann::ordered_json::object();
        for (size_t i = 0; i < entries.size(); ++i) {
            document["e" + std::to_string(i)] = entries[i];
        }
        std::string param = install_.write_file("param.json", document.dump());
        // One set of lists serves all entries of a call, so customized names carry over between
        // them, but each new call starts from the plain tables.
        model::macro::WhiteLists lists;
        tessel::RoadSettings settings{lists, machine};
        const char* argv[] = {"macro_sieve", param.c_str()};
        testing::internal::CaptureStdout();
        // The status is kept in a member because the return value is already used for the captured
        // output.
        status_ = tessel::DriverEntry::run(2, argv, settings);
        return testing::internal::GetCapturedStdout();
    }

    FakeInstall install_;
    std::string calls_;
    std::string workspace_;
    std::string work_;
    std::string source_;
    int status_ = -1;
};

std::string field(const std::string& line, const std::string& name)
{
    // The leading space keeps a short name such as "n" from matching the end of a longer one.
    size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) {
        return "";
    }
    // Skips the space, the name and "=": for "n" that is 1 + 2 = 3 characters.
    at += name.size() + 2;
    // For the last field find gives npos, and substr then takes everything up to the end of the
    // line.
    return line.substr(at, line.find(' ', at) - at);
}

}  // namespace

TEST_F(Road, CallsTheInterfaceInOrderWithTheEntrysValues)
{
    EXPECT_EQ(run_entries({entry("scan")}), "0;");
    EXPECT_EQ(status_, 0);
    auto lines = calls();
    // On x86_64 no system folders are set, so white lists and processing follow directly on source
    // and output path. The subject is created first and freed last.
    std::vector<std::string> expected = {"CreateDivuvazovSubject", "SetProjIncludePaths", "SetPreDefineMacros",
                                         "SetSrcFileName",         "SetOutputPath",       "SetWhiteList",
                                         "SetWhiteList",           "SetWhiteList",        "Process",
                                         "FreeDivuvazovSubject"};
    EXPECT_EQ(call_names(lines), expected);
    // The checks below index into the lines, so a wrong count must end the test here.
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(field(lines[0], "copy"), work_ + "/divuvazov/lib/zadozadavaza.so");
    EXPECT_NE(lines[0].find(" " + work_ + "/divuvazov/conf/DivuvazovLogCfg.json"), std::string::npos) << lines[0];
    EXPECT_EQ(listed_items(lines[1]), std::vector<std::string>{install_.top() + "/src"});
    EXPECT_EQ(listed_items(lines[2]), std::vector<std::string>{"A=1"});
    EXPECT_NE(lines[3].find(" " + source_), std::string::npos);
    EXPECT_NE(lines[4].find(" " + install_.top() + "/out"), std::string::npos);
    using model::macro::MACROS_ARM;
    using model::macro::MACROS_OTHER;
    using model::macro::MACROS_X86;
    EXPECT_NE(lines[5].find(" X86 " + std::to_string(MACROS_X86.size()) + " ["), std::string::npos);
    EXPECT_NE(lines[6].find(" ARM " + std::to_string(MACROS_ARM.size()) + " ["), std::string::npos);
    EXPECT_NE(lines[7].find(" OTHERS " + std::to_string(MACROS_OTHER.size()) + " ["), std::string::npos);
    // The first and last names show that the lists arrive in the order of the tables and are not
    // cut short.
    EXPECT_EQ(listed_items(lines[5]).front(), MACROS_X86.front());
    EXPECT_EQ(listed_items(lines[7]).back(), MACROS_OTHER.back());
    EXPECT_TRUE(fs::is_directory(install_.top() + "/out"));
}

TEST_F(Road, SystemFoldersAreHandedOverOnlyOnAarch64)
{
    fs::create_directories(work_ + "/divuvazov/sysinclude/gcc");
    fs::create_directories(work_ + "/divuvazov/sysinclude/linux");
    // A plain file beside the two folders; it must not show up among the folders handed over.
    install_.write_file("ws/tools/scan/divuvazov/sysinclude/stddef.h", "");

    EXPECT_EQ(run_entries({entry("scan")}, "x86_64"), "0;");
    EXPECT_TRUE(calls_of(calls(), "SetSysIncludePaths").empty());

    // Removing the log lets the indexes below count from the start of the second run.
    fs::remove(calls_);
    EXPECT_EQ(run_entries({entry("scan")}, "aarch64"), "0;");
    auto lines = calls();
    auto names = call_names(lines);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[1], "SetProjIncludePaths");
    EXPECT_EQ(names[2], "SetSysIncludePaths");
    auto folders = listed_items(lines[2]);
    ASSERT_EQ(folders.size(), 3u);
    const std::string sys = work_ + "/divuvazov/sysinclude";
    EXPECT_EQ(folders[0], sys);
    // The base folder has to come first, but the order of its subfolders is not fixed, so only
    // they are sorted before comparing.
    std::sort(folders.begin() + 1, folders.end());
    EXPECT_EQ(folders[1], sys + "/gcc");
    EXPECT_EQ(folders[2], sys + "/linux");
}

TEST_F(Road, CustomizedNamesJoinX86AndLeaveArmForLaterEntriesOnce)
{
    std::string out = run_entries(
        {entry("scan", "MY_X86;;__arm__;"), entry("scan"), entry("scan", "MY_X86;__mips__"), entry("scan", "", true)});
    EXPECT_EQ(out, "0;0;0;0;");
    auto lists = calls_of(calls(), "SetWhiteList");
    ASSERT_EQ(lists.size(), 12u);
    // The table's names and the entries' customized ones so far.
    const size_t x86 = model::macro::MACROS_X86.size();
    // "MY_X86;;__arm__;" splits into MY_X86, __arm__ and an empty name, which makes +3. The second
    // entry adds nothing; the third brings only __mips__, as MY_X86 is known, for +4; the empty
    // item of the fourth adds no name.
    const size_t x86_sizes[] = {x86 + 3, x86 + 3, x86 + 4, x86 + 4};
    for (size_t run = 0; run < 4; ++run) {
        // Each entry logs its lists in the order x86, ARM, other, so entry 2 starts at index 6.
        auto x86_names = listed_items(lists[run * 3]);
        auto arm = listed_items(lists[run * 3 + 1]);
        auto other = listed_items(lists[run * 3 + 2]);
        // The counter rises from 1 to 4, one subject per entry from the same loaded library.
        EXPECT_EQ(field(lists[run * 3], "n"), std::to_string(run + 1));
        EXPECT_NE(lists[run * 3].find(" X86 " + std::to_string(x86_sizes[run]) + " ["), std::string::npos) << run;
        EXPECT_EQ(std::count(x86_names.begin(), x86_names.end(), "MY_X86"), 1) << run;
        EXPECT_EQ(std::count(x86_names.begin(), x86_names.end(), "__arm__"), 1) << run;
        EXPECT_EQ(std::count(x86_names.begin(), x86_names.end(), ""), 1) << run;
        // The first entry took __arm__ out, and it stays out for later entries that do not mention
        // it.
        EXPECT_EQ(arm.size(), model::macro::MACROS_ARM.size() - 1) << run;
        EXPECT_EQ(std::count(arm.begin(), arm.end(), "__arm__"), 0) << run;
        EXPECT_EQ(other.size(), model::macro::MACROS_OTHER.size()) << run;
    }
    auto last_x86 = listed_items(lists[9]);
    EXPECT_EQ(std::count(last_x86.begin(), last_x86.end(), "__mips__"), 1);
    auto last_other = listed_items(lists[11]);
    // __mips__ is now in both lists, since joining x86 does not remove a name from the other
    // table.
    EXPECT_EQ(std::count(last_other.begin(), last_other.end(), "__mips__"), 1);
}

TEST_F(Road, EachWorkFolderLoadsItsOwnCopyOnce)
{
    std::string second = install_.add_work_folder(workspace_, "deep");
    // The folders alternate so that each copy is needed again after the other one was used; a copy
    // loaded anew would count from 1 again.
    EXPECT_EQ(run_entries({entry("scan"), entry("deep"), entry("scan"), entry("deep")}), "0;0;0;0;");
    auto created = calls_of(calls(), "CreateDivuvazovSubject");
    ASSERT_EQ(created.size(), 4u);
    const std::string first_copy = work_ + "/divuvazov/lib/zadozadavaza.so";
    const std::string second_copy = second + "/divuvazov/lib/zadozadavaza.so";
    EXPECT_EQ(field(created[0], "copy"), first_copy);
    EXPECT_EQ(field(created[1], "copy"), second_copy);
    EXPECT_EQ(field(created[2], "copy"), first_copy);
    EXPECT_EQ(field(created[3], "copy"), second_copy);
    // Each copy counts its own subjects: its state carries over between entries.
    EXPECT_EQ(field(created[0], "n"), "1");
    EXPECT_EQ(field(created[1], "n"), "1");
    EXPECT_EQ(field(created[2], "n"), "2");
    EXPECT_EQ(field(created[3], "n"), "2");
}

TEST_F(Road, ARelativeWorkspaceLoadsFromTheCurrentFolderAndFindsTheLogConfigurationUnderTheToolRoot)
{
    // The current folder is shared by the whole process, so it is remembered here and restored
    // before the log is examined.
    const std::string here = fs::current_path().string();
    ASSERT_EQ(::chdir(install_.top().c_str()), 0);
    model::macro::WhiteLists lists;
    tessel::RoadSettings settings{lists, "x86_64"};
    tessel::PreProcessBin run(source_, {}, "ws", "scan", install_.top() + "/out", settings);
    // The library path stays relative and is therefore found from the current folder, which is the
    // install's top at this point.
    EXPECT_EQ(run.so_path(), "ws/tools/scan/divuvazov/lib/zadozadavaza.so");
    EXPECT_EQ(run.call_preprocess("", {}), 0);
    ASSERT_EQ(::chdir(here.c_str()), 0);
    auto created = calls_of(calls(), "CreateDivuvazovSubject");
    ASSERT_EQ(created.size(), 1u);
    // The log configuration is resolved differently: the same relative path is put under the tool
    // root.
    EXPECT_NE(
        created[0].find(" " + tessel::KitConfig::tool_root_dir + "/ws/tools/scan/divuvazov/conf/DivuvazovLogCfg.json"),
        std::string::npos)
        << created[0];
}

TEST_F(Road, TheOutputFolderIsCreatedBeforeTheLibraryIsLoaded)
{
    // Without the library, loading must fail, which separates the creation of the folder from the
    // loading.
    fs::remove(work_ + "/" + sw_layout::kDivuvazovLib);
    model::macro::WhiteLists lists;
    tessel::RoadSettings settings{lists, "x86_64"};
    const std::string out = install_.top() + "/made/a/b";
    tessel::PreProcessBin run(source_, {}, workspace_, "scan", out, settings);
    // Constructing the object already made the folder with its missing parents; call_preprocess
    // has not been called yet.
    EXPECT_TRUE(fs::is_directory(out));
    try {
        run.call_preprocess("", {});
        ADD_FAILURE() << "loaded a missing library";
    } catch (const std::runtime_error& error) {
        // The error has to name the library file, so that a failed load can be traced to its path.
        EXPECT_NE(std::string(error.what()).find("zadozadavaza.so"), std::string::npos) << error.what();
    }
    // No call was logged, not even the creation of a subject, because the failure came before the
    // library could be used.
    EXPECT_TRUE(calls().empty());
}

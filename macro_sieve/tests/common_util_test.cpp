// The tool's utilities: folder lists by whole path components, the text
// helpers, the OS detection rows against fixture /etc trees, and outside
// commands run as argument vectors with /dev/null as input and a time-out;
// the install.ini reader and program folder of the tool's paths, and the two
// functions of the tool's entry module.
#include "tessel/KitConfig.h"
#include "tessel/ShiftwiseEntry.h"
#include "tessel/common_util/CommonUtil.h"
#include "tessel/common_util/HostFiles.h"
#include "workbaycommon/ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using tessel::CommonUtil;
using tessel::HostFiles;
using Texts = std::vector<std::string>;

namespace {

// A throw-away folder standing for "/" of a host, with helpers to fill it.
class FixtureTree {
public:
    // Both HostFiles setters change static state, so two trees alive at once would overwrite each
    // other's redirection; each test therefore holds a single tree.
    FixtureTree()
    {
        // mkdtemp replaces the six X in place, so the pattern has to be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/ms_host.XXXXXX";
        // The returned pointer refers to the local array; assigning it to a std::string copies the
        // text before the array goes out of scope.
        top_ = ::mkdtemp(pattern);
        fs::create_directories(top_ + "/etc");
        fs::create_directories(top_ + "/bin");
        HostFiles::set_etc_dir(top_ + "/etc");
        HostFiles::set_search_path(top_ + "/bin");
    }
    ~FixtureTree()
    {
        // The redirection and the remembered results are dropped before the folder goes, so the
        // next test does not inherit answers about a tree that no longer exists.
        HostFiles::reset();
        CommonUtil::reset_state();
        fs::remove_all(top_);
    }
    // The path is given without a leading slash. Existing content is replaced, and the temporary
    // stream closes at the end of its statement, so a reader called next finds the complete text.
    void file(const std::string& relative, const std::string& content) const
    {
        fs::create_directories(fs::path(top_ + "/" + relative).parent_path());
        std::ofstream(top_ + "/" + relative) << content;
    }
    // A command of the fixture's search path: a shell script.
    void command(const std::string& name, const std::string& body) const
    {
        // A file made through ofstream has no execute permission, which is why the mode is set
        // afterwards; without it the script could not be started by name.
        file("bin/" + name, "#!/bin/sh\n" + body + "\n");
        ::chmod((top_ + "/bin/" + name).c_str(), 0755);
    }
    const std::string& top() const { return top_; }

private:
    // Absolute and without a trailing slash, so users append "/..." themselves.
    std::string top_;
};

}  // namespace

// "/src/lib2" begins with the text "/src/lib" but is a sibling, so both stay. A parent removes its
// children whichever comes first in the list. "/a/" and "/a" name one folder, and the first
// spelling given is kept. The relative "a/b" is not a parent of the absolute "/a/b/c".
TEST(RemoveSubdirectory, ComparesWholeComponentsAndKeepsOneOfEqualFolders)
{
    struct Case {
        Texts folders;
        Texts kept;
    } cases[] = {
        {{"/src/lib", "/src/lib2"}, {"/src/lib", "/src/lib2"}},
        {{"/src/lib", "/src/lib/x", "/src/lib/x/y"}, {"/src/lib"}},
        {{"/src/lib/x", "/src/lib"}, {"/src/lib"}},
        {{"/a", "/a"}, {"/a"}},
        {{"/a/", "/a", "/a/b"}, {"/a/"}},
        {{"a/b", "/a/b/c"}, {"a/b", "/a/b/c"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommonUtil::remove_subdirectory(c.folders), c.kept) << ::testing::PrintToString(c.folders);
    }
}

TEST(TextTools, NamesTimesFieldsAndWorkloads)
{
    // Each special character becomes one underscore, so the length does not change: "b$(c" turns
    // into "b__c". The dot stays, which keeps the ".tar" ending.
    EXPECT_EQ(CommonUtil::escape_character("a b$(c)|d'e\"f<g>!^*&[]{},:;`=h?\\.tar"), "a_b__c__d_e_f_g______________h__.tar");
    EXPECT_EQ(CommonUtil::transform_time_format("20240131235901"), "2024-01-31 23:59:01");
    // Text that is not the fourteen-digit form gives an empty text instead of an error.
    EXPECT_EQ(CommonUtil::transform_time_format("2024-01-31"), "");
    EXPECT_EQ(CommonUtil::trans_format(nlohmann::json::array({"a", "b"})), "a,b");
    EXPECT_EQ(CommonUtil::trans_format("text"), "text");
    // An empty list and an empty text both come out as the word "None", so a caller cannot tell
    // them apart.
    EXPECT_EQ(CommonUtil::trans_format(nlohmann::json::array()), "None");
    EXPECT_EQ(CommonUtil::trans_format(""), "None");
    // The last argument counts occurrences from 1, while the result is an index from 0: the dots
    // stand at 1, 3 and 5, so the second gives 3.
    EXPECT_EQ(CommonUtil::find_str_index("a.b.c.d", ".", 2), 3);
    // Occurrences may overlap: "aa" is found at 0 and again at 1, so the search moves on by one
    // character and not by the length of the match.
    EXPECT_EQ(CommonUtil::find_str_index("aaa", "aa", 2), 1);
    EXPECT_EQ(CommonUtil::find_str_index("a.b", ".", 2), -1);
    EXPECT_EQ(CommonUtil::grep("one x\ntwo\nx three\n", "x"), (Texts{"one x", "x three"}));
    // Fields count from 0. With no separator given, a run of blanks or a tab counts as one break;
    // an index past the last field gives an empty text, as the call with 5 shows.
    EXPECT_EQ(CommonUtil::awk("a  b\tc", 2), "c");
    EXPECT_EQ(CommonUtil::awk("a:b:c", 1, ":"), "b");
    EXPECT_EQ(CommonUtil::awk("a:b", 5, ":"), "");
    // Names are trimmed and those left empty are dropped, so doubled, blank and trailing
    // separators leave no gaps in the list.
    EXPECT_EQ(CommonUtil::format_input_macros(" A ;;B; ;C;"), "A;B;C");
    EXPECT_EQ(CommonUtil::calc_workload(1000, 0, 500, 100), "2");
    // The numbers fit first/third plus second/fourth, rounded up to one decimal: 1001/1000 +
    // 50/100 = 1.501 gives "1.6", and 1000/500 + 0 gives "2" without a decimal. A zero as third
    // number yields "0".
    EXPECT_EQ(CommonUtil::calc_workload(1001, 50, 1000, 100), "1.6");
    EXPECT_EQ(CommonUtil::calc_workload(10, 10, 0, 100), "0");
    // What follows the "unpack-" component is the path inside the package; a path without such a
    // component comes back unchanged.
    EXPECT_EQ(CommonUtil::get_file_path_in_rpm_or_deb("/scan/unpack-x.rpm/usr/lib/a.so"), "/usr/lib/a.so");
    EXPECT_EQ(CommonUtil::get_file_path_in_rpm_or_deb("/scan/plain/a.so"), "/scan/plain/a.so");
}

// A word counts when a separator stands on both sides, and slash, underscore and dot all serve:
// "x_PPC64.c" matches, in spite of its capitals. "armada" goes on with a letter after "arm", and
// "/src/alpha" ends without a closing separator, so neither matches, while "/src/mips/" does.
TEST(TextTools, JudgeFileFindsArchitectureWordsBetweenSeparators)
{
    struct Case {
        const char* path;
        bool architecture;
    } cases[] = {
        {"/src/arch/arm/setup.c", true},   {"/src/PowerPC_utils.c", true}, {"/src/x_PPC64.c", true},
        {"/src/lib_sparc64/a.c", true},    {"/src/armada/a.c", false},      {"/src/alpha", false},
        {"/src/port_Win32.h", true},       {"/src/mips/", true},             {"/src/aarch64", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommonUtil::judge_file(c.path), c.architecture) << c.path;
    }
}

struct OsCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path under the fixture root, content
    std::string os_name;
    // Expected from check_os_sub, which follows the release files and not the ID: the ubuntu row
    // has etc/debian_version and expects "debian".
    std::string sub;
    // Expected from the ID of etc/os-release, without quotes and in lower case, so "CentOS" in
    // quotes gives "centos"; it stays empty where the tree has no such file.
    std::string system_info;
};

class OsDetection : public ::testing::TestWithParam<OsCase> {};

TEST_P(OsDetection, ReadsTheReleaseFilesOfTheTree)
{
    // Built before the first query, so the answers come from these files and not from the machine
    // running the test.
    FixtureTree tree;
    for (const auto& [path, content] : GetParam().files) {
        tree.file(path, content);
    }
    EXPECT_EQ(CommonUtil::get_os_name(), GetParam().os_name);
    EXPECT_EQ(CommonUtil::check_os_sub(), GetParam().sub);
    EXPECT_EQ(CommonUtil::get_os_system_info(), GetParam().system_info);
}

// The two uos rows differ in etc/os-version: MinorVersion=1050 gives "uos20-1050e", and without
// that file the name falls back to "uos20-1020e". With os-release the name is ID and VERSION_ID
// run together; with a bare release file it is the family name alone. The lambda shows each row's
// own name in the test report instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Trees, OsDetection,
    ::testing::Values(
        OsCase{"kestrel", {{"etc/kestrel-release", "Kestrel 2\n"}, {"etc/os-release", "ID=kestrel\n"}}, "kestrel", "",
               "kestrel"},
        OsCase{"uos_1050",
               {{"etc/UnionTech-release", "x\n"}, {"etc/os-version", "[Version]\nMinorVersion=1050\n"}},
               "uos20-1050e", "", ""},
        OsCase{"uos_default", {{"etc/UnionTech-release", "x\n"}}, "uos20-1020e", "", ""},
        OsCase{"ubuntu_os_release",
               {{"etc/os-release", "NAME=\"Ubuntu\"\nID=ubuntu\nVERSION_ID=\"22.04\"\n"}, {"etc/debian_version", "x"}},
               "ubuntu22.04", "debian", "ubuntu"},
        OsCase{"centos_quoted", {{"etc/os-release", "ID=\"CentOS\"\nVERSION_ID=\"7\"\n"}, {"etc/centos-release", "x"}},
               "centos7", "centos", "centos"},
        OsCase{"suse_release_file_only", {{"etc/SuSE-release", "x"}}, "SuSE", "SuSE", ""},
        OsCase{"redhat_version_file", {{"etc/redhat_version", "x"}}, "redhat", "redhat", ""},
        OsCase{"nothing", {}, "", "", ""}),
    [](const ::testing::TestParamInfo<OsCase>& info) { return std::string(info.param.name); });

TEST(OsDetection, OsNameTextComesFromLsbReleaseOrTheIssueFile)
{
    FixtureTree tree;
    tree.file("etc/debian_version", "12\n");
    tree.file("etc/issue", "Debian GNU/Linux 12 \\n \\l\n");
    // With no lsb_release on the search path, the family name is put directly before the issue
    // text, which keeps its backslash sequences and final line feed.
    EXPECT_EQ(CommonUtil::check_osname(), "debianDebian GNU/Linux 12 \\n \\l\n");
    // The script prints its lines when its first argument is -a, so the result below also proves
    // the option passed. The tabs it prints come back as single blanks.
    tree.command("lsb_release", "[ \"$1\" = -a ] && printf 'Distributor ID:\\tDebian\\nRelease:\\t12\\n'");
    EXPECT_EQ(CommonUtil::check_osname(), "Distributor ID: Debian\nRelease: 12\n");

    EXPECT_TRUE(CommonUtil::check_os("debian"));
    // A piece of the lsb_release text is enough for a match.
    EXPECT_TRUE(CommonUtil::check_os("Release: 12"));
    EXPECT_FALSE(CommonUtil::check_os("centos"));
    EXPECT_FALSE(CommonUtil::check_os("kestrel")) << "compared exactly";
    // The tree changes in the middle of the test, so "sles" is recognised only if the release
    // files are read again and not remembered from the calls above.
    tree.file("etc/os-release", "ID=sles\nVERSION_ID=15.4\n");
    EXPECT_TRUE(CommonUtil::check_os("sles"));

    tree.command("tar", "exit 0");
    EXPECT_EQ(CommonUtil::check_required_cmd_list({"tar", "no_such_command_x"}, "debian"),
              (Texts{"no_such_command_x"}));
    // The system named is not the one detected, so its command list is not applied and nothing is
    // reported as missing.
    EXPECT_TRUE(CommonUtil::check_required_cmd_list({"no_such_command_x"}, "centos").empty());
}

TEST(OutsideCommands, RunAsArgumentVectorsWithNullInputAndATimeOut)
{
    FixtureTree tree;
    // The script writes each argument followed by a bar into du.args beside itself, which makes
    // the borders between arguments visible. Its output starts with 4096 and a tab, the number
    // get_dir_size is expected to return.
    tree.command("du", "printf '%s|' \"$@\" > \"$(dirname \"$0\")/du.args\"; printf '4096\\t%s\\n' \"$6\"");
    // Blanks, a command substitution and a semicolon in one name: if a shell ever read it, the
    // touch would leave a file "x" in the working folder, which is checked for below.
    const std::string odd = tree.top() + "/a folder $(touch x);";
    fs::create_directories(odd);
    EXPECT_EQ(CommonUtil::get_dir_size(odd), 4096);
    std::ifstream args(tree.top() + "/bin/du.args");
    std::string recorded((std::istreambuf_iterator<char>(args)), std::istreambuf_iterator<char>());
    // The odd name arrives as one unchanged argument. The "--" before it ends the options, so a
    // folder whose name starts with a dash is still taken as a path.
    EXPECT_EQ(recorded, "--max-depth|0|-b|--|" + odd + "|");
    EXPECT_FALSE(fs::exists("x"));
    tree.command("du", "exit 1");
    // A failing du counts as size 0 and does not raise.
    EXPECT_EQ(CommonUtil::get_dir_size(odd), 0);

    // cat without arguments copies its input until the end. With /dev/null it ends at once with
    // status 0; with an inherited terminal it would wait until the time-out.
    auto input = workbaycommon::run_child({"cat"}, std::chrono::seconds(5));
    EXPECT_TRUE(input.started);
    EXPECT_EQ(input.status, 0);
    EXPECT_EQ(input.out, "") << "standard input is /dev/null";

    const auto start = std::chrono::steady_clock::now();
    // The background sleep inherits the shell's output and would hold it open for 30 seconds, so
    // ending the shell alone is not enough for a caller that reads until the end of output.
    auto slow = workbaycommon::run_child({"sh", "-c", "sleep 30 & sleep 30"}, std::chrono::seconds(1));
    EXPECT_TRUE(slow.timed_out);
    // Ten seconds leaves room for a slow machine after the one-second time-out, yet stays well
    // below the 30 seconds of the sleeps.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    auto missing = workbaycommon::run_child({"no_such_command_x"}, std::chrono::seconds(1));
    // A program that cannot be started is told apart from one that ran and failed: started is
    // false and the system's reason is in error.
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("No such file"), std::string::npos);
}

TEST(OutsideCommands, AsmEnvCheckRunsTheToolRootScriptOnce)
{
    FixtureTree tree;
    // The root folder is static and outlives the test, so it is put back at the end. The checks
    // here are EXPECTs, which go on after a failure and so still reach that line.
    const std::string saved_root = tessel::KitConfig::tool_root_dir;
    tessel::KitConfig::tool_root_dir = tree.top() + "/tool";
    EXPECT_FALSE(CommonUtil::get_asm_env_check_result()) << "no script";
    EXPECT_TRUE(CommonUtil::judge_asm_exclude_situation());
    // The missing script's result is remembered; without this reset the script written next would
    // not be looked at.
    CommonUtil::reset_state();
    // The script has neither a "#!" line nor execute permission, so it has to be handed to a
    // shell. Each run adds a line to "runs", which makes the number of runs countable.
    tree.file("tool/check_asm_env.sh", "echo run >> \"$(dirname \"$0\")/runs\"\nexit 0\n");
    EXPECT_TRUE(CommonUtil::get_asm_env_check_result());
    EXPECT_FALSE(CommonUtil::judge_asm_exclude_situation());
    std::ifstream runs(tree.top() + "/tool/runs");
    std::string ran((std::istreambuf_iterator<char>(runs)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ran, "run\n") << "checked once";
    // CentOS 6.10 is excluded although the remembered script result is still good, so the release
    // file is consulted separately from that result.
    tree.file("etc/redhat-release", "CentOS release 6.10 (Final)\n");
    EXPECT_TRUE(CommonUtil::judge_asm_exclude_situation());
    CommonUtil::reset_state();
    fs::remove(tree.top() + "/etc/redhat-release");
    tree.file("tool/check_asm_env.sh", "exit 3\n");
    EXPECT_FALSE(CommonUtil::get_asm_env_check_result());
    tessel::KitConfig::tool_root_dir = saved_root;
}

TEST(CustomizePath, ReadsTheUserOfTheInstallIniAndNamesTheProgramFolder)
{
    FixtureTree host;
    HostFiles::set_install_ini(host.top() + "/install.ini");
    const tessel::CustomizePath paths("/opt/a");
    // A missing file is an ordinary case and gives two empty texts.
    EXPECT_EQ(paths.get_user_value(), (std::pair<std::string, std::string>{"", ""})) << "no install.ini";

    struct Case {
        const char* name;
        const char* ini;
        std::pair<std::string, std::string> value;
    } cases[] = {
        {"BothKeys", "[SERVER]\nUSER_NAME = alice\nUSER_PATH=/home/alice\n", {"alice", "/home/alice"}},
        {"KeysInAnyCase", "[OTHER]\nUSER_NAME=bob\n[SERVER]\nuser_name: carol\n", {"carol", ""}},
        {"OtherSectionOnly", "[OTHER]\nUSER_NAME=bob\nUSER_PATH=/b\n", {"", ""}},
    };
    for (const Case& c : cases) {
        // The file is replaced in each round while the same object is asked again, so the values
        // have to be read at each call. In KeysInAnyCase the [OTHER] section is passed over, a
        // colon serves as well as an equals sign, and the absent USER_PATH stays empty.
        host.file("install.ini", c.ini);
        EXPECT_EQ(paths.get_user_value(), c.value) << c.name;
    }
    // The folder is that of the running executable and does not depend on the "/opt/a" given to
    // the constructor.
    EXPECT_EQ(paths.get_file_path(), fs::canonical("/proc/self/exe").parent_path().string());
}

TEST(EntryModule, MapsShortLevelNamesAndChecksCompilerPairs)
{
    // Just the two short forms in capitals are mapped; "err" and the empty text pass through
    // unchanged.
    for (auto [given, expected] : std::vector<std::pair<std::string, std::string>>{
             {"ERR", "ERROR"}, {"WARN", "WARNING"}, {"INFO", "INFO"}, {"err", "err"}, {"", ""}}) {
        EXPECT_EQ(tessel::modify_cfg_character(given), expected) << given;
    }

    struct Case {
        const char* name;
        const char* compiler;
        const char* fortran;
        bool ok;
        // The part of the message after KitConfig::shiftwise_content; it is empty for an accepted
        // pair, whose whole message must be empty too.
        const char* ending;
    } cases[] = {
        {"GccWithGfortran", "gcc7.3.0", "gfortran8", true, ""},
        {"GccWithFlang", "gcc7.3.0", "flang2.1.0", false,
         " shiftwise-advisor: error: argument --fc-ver: invalid choice: 'flang2.1.0' (choose from 'gfortran7', "
         "'gfortran8', 'gfortran9')"},
        {"OrvexWithItsFlang", "orvex compiler2.3.0", "flang2.3.0", true, ""},
        {"OrvexWithAnotherFlang", "orvex compiler2.3.0", "flang2.1.0", false,
         " shiftwise-advisor: error: argument --fc-ver: invalid choice: 'flang2.1.0' (only choose 'flang2.3.0')"},
        {"NoFortranVersion", "gcc7.3.0", "", true, ""},
        {"OtherCompiler", "clang", "gfortran7", true, ""},
    };
    // gcc goes with the gfortran versions listed in its message, and orvex compiler2.3.0 with
    // flang2.3.0 alone. An empty Fortran version or a compiler outside these two families is
    // accepted without a comparison.
    for (const Case& c : cases) {
        auto [ok, message] = tessel::expect_combination_mode(c.compiler, c.fortran);
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(message, c.ok ? "" : tessel::KitConfig::shiftwise_content + c.ending) << c.name;
    }
}

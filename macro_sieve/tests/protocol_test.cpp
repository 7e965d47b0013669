// The driver's protocol, run as a program from a fake install tree: one
// "N;" per entry on standard output, error texts appended with status 255,
// nothing on standard error.
#include "support/FakeInstall.h"
#include "support/RunProgram.h"
#include "support/SpyRecord.h"
#include "tessel/model/ArchTables.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/utsname.h>

namespace fs = std::filesystem;
using namespace mstest;
using json = nlohmann::ordered_json;

namespace {

// Runs the installed driver as a separate program and judges it by its standard output, standard
// error and exit status. SetUp builds a workspace with one work folder and a source; the tests
// compose entries, write them to a parameter file through run_text and start the driver through
// run. A spy library in the work folder logs the calls it receives to calls_, which lets a test
// see what the driver handed over as well as what it printed.
class Protocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The workspace path must be set before the work folder is added beneath it.
        workspace_ = install_.top() + "/ws";
        work_ = install_.add_work_folder(workspace_, "scan");
        source_ = install_.write_file("src/a.c", "int a;\n");
        calls_ = install_.top() + "/divuvazov.calls";
    }

    // An empty `out` selects the default folder, so a test that needs an empty item 5 has to
    // overwrite it afterwards.
    json entry(const std::string& source, const std::string& out = "") const
    {
        // The explicit json::array calls keep every level a list; the library may read a bare
        // brace list as an object when its elements are pairs that begin with a string.
        return json::array({source, json::array({install_.top() + "/src"}), json::array({"X=1"}), workspace_, "scan",
                            out.empty() ? install_.top() + "/out" : out});
    }

    RunResult run_text(const std::string& param_text)
    {
        std::string param = install_.write_file("param.json", param_text);
        return run({param});
    }

    RunResult run(const std::vector<std::string>& args)
    {
        // The child process learns the place of the log from its environment, so this process's
        // own variables need no change.
        return run_program(install_.driver(), args, {{"DIVUVAZOV_SPY_LOG", calls_}});
    }

    FakeInstall install_;
    std::string workspace_;
    std::string work_;
    std::string source_;
    std::string calls_;
};

}  // namespace

TEST_F(Protocol, PrintsOneResultPerEntryAndGoesOnAfterAMissingSource)
{
    // The ordered JSON type writes keys as they were inserted. Sorted keys would run "eight",
    // "first", "last", "missing" and print "0;0;0;-1;" instead.
    json document;
    document["first"] = entry(source_);
    document["missing"] = entry(install_.top() + "/src/none.c");
    document["last"] = entry(source_);
    json eight = entry(source_);
    eight.push_back("CUSTOM");
    eight.push_back("extra");
    document["eight"] = eight;
    RunResult result = run_text(document.dump());
    EXPECT_EQ(result.out, "0;-1;0;0;");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    auto lists = calls_of(read_lines(calls_), "SetWhiteList");
    // Four entries with three lists each make 12, so the entry with the missing source also gets
    // as far as its white lists.
    ASSERT_EQ(lists.size(), 12u);
    // Index 9 is the x86 list of the fourth entry, "eight". Its size equals the plain table, so
    // "CUSTOM" was not added.
    EXPECT_NE(lists[9].find(" X86 " + std::to_string(model::macro::MACROS_X86.size()) + " ["), std::string::npos)
        << "an eight-item list has no customized macros";

    struct utsname host {};
    ::uname(&host);
    // On an aarch64 host the driver may hand over system folders, so their absence is checked only
    // on other machines.
    if (std::string(host.machine) != "aarch64") {
        EXPECT_TRUE(calls_of(read_lines(calls_), "SetSysIncludePaths").empty());
    }
}

TEST_F(Protocol, EndsWithTheErrorTextAndStatus255)
{
    const std::string missing_lib_ws = install_.top() + "/nolib";
    // The work folder exists but holds no library, so this entry fails at loading and not earlier.
    fs::create_directories(missing_lib_ws + "/tools/scan");
    json good = entry(source_);
    json no_lib = entry(source_);
    no_lib[3] = missing_lib_ws;

    struct Case {
        const char* name;
        std::string param;
        std::string expected_out;  // exact, or a prefix when `prefix_only`
        bool prefix_only;
    } cases[] = {
        {"empty object", "{}", "", false},
        {"short list after a good entry",
         json({{"a", good}, {"b", json::array({source_, {}, {}, workspace_, "scan"})}}).dump(),
         "0;The entry 'b' has 5 items; at least 6 are needed.", false},
        {"a string where a list is expected",
         json({{"a", json::array({source_, "inc", json::array(), workspace_, "scan", install_.top() + "/out"})}})
             .dump(),
         "Item 1 of the entry 'a' is not a list of strings.", false},
        {"a value that is not a list", json({{"a", good}, {"b", "text"}}).dump(),
         "0;The value of the entry 'b' is not a list.", false},
        {"an empty output folder", json({{"a", good}, {"b", entry(source_, "")}}).dump(), "", false},
        {"a library that cannot be loaded", json({{"a", good}, {"b", no_lib}}).dump(),
         "0;" + missing_lib_ws +
             "/tools/scan/divuvazov/lib/zadozadavaza.so: cannot open shared object file: No such file or directory",
         false},
        {"malformed JSON", "{\"a\": [", "[json.exception.parse_error.101]", true},
        {"a list at the top", "[]", "The parameter file is not a JSON object: '", true},
    };
    // The empty output folder needs an explicit empty item 5.
    json empty_out = json({{"a", good}, {"b", good}});
    empty_out["b"][5] = "";
    // Index 4 is the empty output folder case; a case inserted above it in the table would shift
    // this index.
    cases[4].param = empty_out.dump();
    // The good entry "a" has already printed its "0;" before "b" ends the run with the error text.
    cases[4].expected_out = "0;[Errno 2] No such file or directory: ''";

    for (const Case& c : cases) {
        RunResult result = run_text(c.param);
        if (c.prefix_only) {
            // The rest of these messages is not fixed, so only the beginning is compared.
            EXPECT_EQ(result.out.substr(0, c.expected_out.size()), c.expected_out) << c.name << ": " << result.out;
        } else {
            EXPECT_EQ(result.out, c.expected_out) << c.name;
        }
        // Only the empty object expects no output, and it succeeds with 0; each other case ends in
        // an error text and thus 255.
        EXPECT_EQ(result.status, c.expected_out.empty() ? 0 : 255) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        // Neither results nor error texts may add a line break, as a reader splits the output at
        // semicolons alone.
        EXPECT_EQ(result.out.find('\n'), std::string::npos) << c.name;
    }
    // The base settings made the tool's temporary folder for the empty output folder.
    EXPECT_TRUE(fs::is_directory(install_.tool_root() + "/cmd/pre_tmp"));
}

TEST_F(Protocol, ArgumentProblemsEndWithStatus255)
{
    RunResult none = run({});
    // Without an argument the driver still reports through standard output, like any other error.
    EXPECT_EQ(none.out, "list index out of range");
    EXPECT_EQ(none.status, 255);
    EXPECT_EQ(none.err, "");

    const std::string missing = install_.top() + "/no/param.json";
    RunResult absent = run({missing});
    EXPECT_EQ(absent.out, "[Errno 2] No such file or directory: '" + missing + "'");
    EXPECT_EQ(absent.status, 255);

    // Extra arguments are ignored.
    RunResult extra = run({install_.write_file("p.json", "{}"), "more"});
    EXPECT_EQ(extra.out, "");
    EXPECT_EQ(extra.status, 0);
}

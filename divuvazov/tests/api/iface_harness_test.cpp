// The library driven from a C program in the preprocessing driver's order:
// result codes, the ".json" of a small project, its header list against the
// headers that gcc -M lists, and several subjects in a row in one process.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "IfaceLibrary.h"

namespace {

using nlohmann::json;

std::string Canonical(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return "";
    }
    std::string result = resolved;
    free(resolved);
    return result;
}

const std::string& Project()
{
    static const std::string project = Canonical(std::string(DIVUVAZOV_FIXTURES) + "/iface/proj");
    return project;
}

// The headers that gcc -M lists for the source, as canonical paths.
std::set<std::string> GccHeaders(const std::vector<std::string>& options, const std::string& source)
{
    std::vector<std::string> args = {"/bin/sh", "-c", ""};
    // -ffreestanding: gcc would otherwise pre-include stdc-predef.h into every
    // source on its own, which a preprocessor run given only the source does
    // not do (it is listed when a header includes it).
    std::string command = "gcc -M -ffreestanding";
    for (const std::string& option : options) {
        command += " '" + option + "'";
    }
    command += " '" + source + "'";
    args[2] = command;
    const ProgramResult run = RunProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    std::string text = run.out;
    std::replace(text.begin(), text.end(), '\\', ' ');
    std::istringstream words(text.substr(text.find(':') + 1));
    std::set<std::string> headers;
    for (std::string word; words >> word;) {
        const std::string path = Canonical(word);
        if (!path.empty() && path != Canonical(source)) {
            headers.insert(path);
        }
    }
    return headers;
}

class HarnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_LIBRARY();
        cfg = WriteLogCfg(tree, "log", "divuvazov.log");
        out = tree.MakeDir("out");
    }
    ProgramResult Harness(const std::vector<std::string>& settings)
    {
        std::vector<std::string> args = {DIVUVAZOV_HARNESS_PATH, ZADOZADAVAZA_PATH, cfg};
        args.insert(args.end(), settings.begin(), settings.end());
        return RunProgram(args);
    }
    std::vector<std::string> ProjectSettings() const
    {
        return {"-I", Project() + "/include", "-D", "MY_ARCH_X86=1", "-o", out,
                "-X", "__x86_64__", "-X", "__i386__", "-X", "MY_ARCH_X86", "-A", "__aarch64__"};
    }
    json Result(const std::string& name) const { return json::parse(ReadWholeFile(out + "/" + name)); }

    TempTree tree;
    std::string cfg;
    std::string out;
};

// The groups of the result that belong to the project (not system headers).
json ProjectGroups(const json& result)
{
    json groups = json::array();
    for (const json& group : result["blockListInFile"]) {
        if (group["fileName"].get<std::string>().rfind(Project(), 0) == 0) {
            groups.push_back(group);
        }
    }
    return groups;
}

}  // namespace

TEST_F(HarnessTest, ResultOfAProject)
{
    std::vector<std::string> settings = ProjectSettings();
    settings.insert(settings.end(), {"-f", Project() + "/src/main.c"});
    const ProgramResult run = Harness(settings);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0;");

    const json result = Result("main.json");
    const std::string local = Project() + "/src/local.h";
    const std::string main = Project() + "/src/main.c";
    // Groups in file-name order; the plain "#ifdef PLAIN" block and the
    // include guard are not listed; "elseType" only for the else patterns.
    const json expected = json::parse(R"([
        {"blockList": [{"archType": [1, 2, 4], "blockType": 1, "elifLine": null, "elseLine": 5,
                        "elseType": [1, 4], "endLine": 7, "fileName": ")" + local + R"(", "startLine": 3}],
         "fileName": ")" + local + R"("},
        {"blockList": [{"archType": [1, 2, 4], "blockType": 3, "elifLine": [6], "elseLine": 8,
                        "elseType": [4], "endLine": 9, "fileName": ")" + main + R"(", "startLine": 4},
                       {"archType": [1], "blockType": 0, "elifLine": null, "elseLine": null,
                        "endLine": 12, "fileName": ")" + main + R"(", "startLine": 10}],
         "fileName": ")" + main + R"("}
    ])");
    EXPECT_EQ(ProjectGroups(result).dump(4), expected.dump(4));

    json uses = json::array();
    for (const json& use : result["usedMacroList"]) {
        if (use["fileName"] == main) {
            uses.push_back({use["macroName"], use["macroLine"], use["archType"]});
        }
    }
    // Uses are recorded for the macros that the host compiler defines.
#if defined(__x86_64__)
    EXPECT_EQ(uses.dump(), R"([["__x86_64__",4,[1]],["MY_ARCH_X86",10,[1]],["MY_ARCH_X86",11,[1]]])");
#else
    EXPECT_NE(uses.dump().find(R"(["MY_ARCH_X86",11,[1]])"), std::string::npos) << uses.dump();
#endif
}

TEST_F(HarnessTest, IncludeFileListMatchesGccDependencies)
{
    struct Case {
        std::string source;
        std::vector<std::string> gccOptions;
    };
    const std::vector<Case> cases = {
        {Project() + "/src/main.c", {"-I" + Project() + "/include", "-DMY_ARCH_X86=1"}},
        {Project() + "/src/other.c", {"-I" + Project() + "/include", "-DMY_ARCH_X86=1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> settings = ProjectSettings();
        settings.insert(settings.end(), {"-f", c.source});
        const ProgramResult run = Harness(settings);
        ASSERT_EQ(run.out, "0;") << run.err;
        const std::string base = c.source.substr(c.source.rfind('/') + 1);
        const json result = Result(base.substr(0, base.rfind('.')) + ".json");
        std::set<std::string> listed;
        for (const json& name : result["includeFileList"]) {
            listed.insert(name.get<std::string>());
        }
        EXPECT_EQ(listed.size(), result["includeFileList"].size()) << "listed twice";
        EXPECT_EQ(listed, GccHeaders(c.gccOptions, c.source)) << c.source;
        EXPECT_TRUE(std::is_sorted(result["includeFileList"].begin(), result["includeFileList"].end()));
    }
}

TEST_F(HarnessTest, SubjectsInARowKeepTheirOwnResults)
{
    std::vector<std::string> settings = ProjectSettings();
    settings.insert(settings.end(), {"-f", Project() + "/src/main.c", "-f", Project() + "/src/other.c", "-f",
                                     Project() + "/src/none.c", "-f", Project() + "/src/main.c"});
    std::vector<std::string> first = ProjectSettings();
    first.insert(first.end(), {"-f", Project() + "/src/main.c"});

    // main.c alone, for comparison.
    ASSERT_EQ(Harness(first).out, "0;");
    const std::string alone = ReadWholeFile(out + "/main.json");
    const std::string aloneText = ReadWholeFile(out + "/main.i");

    const ProgramResult run = Harness(settings);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0;0;-1;0;");
    // The second run of main.c after two other subjects gives the same result.
    EXPECT_EQ(ReadWholeFile(out + "/main.json"), alone);
    EXPECT_EQ(ReadWholeFile(out + "/main.i"), aloneText);
    // other.c saw nothing of main.c's definitions or blocks.
    const json other = Result("other.json");
    const json groups = ProjectGroups(other);
    ASSERT_EQ(groups.size(), 1U) << other.dump(1);
    EXPECT_EQ(groups[0]["fileName"], Project() + "/src/other.c");
    EXPECT_EQ(other["includeFileList"].dump(), "[\"" + Project() + "/include/config.h\"]");
    EXPECT_NE(ReadWholeFile(out + "/other.i").find("int other = 0;"), std::string::npos);

    const std::string log = ReadWholeFile(tree.Path("log/divuvazov.log"));
    EXPECT_EQ(CountLines(log, "Preprocess return value: 0."), 4);
    EXPECT_EQ(CountLines(log, "InitScheduler return value: -1."), 1);
}

/*
 * End to end with the machine's own gcc: its default include folders and
 * predefined macros, real C and C++ library headers. The text of the ".i"
 * file must be gcc's own preprocessed text ("gcc -E -P" with the same
 * macros and the same folders) once white space is removed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "HostCommand.h"
#include "SchedHarness.h"

namespace {

// Our text without line markers, and gcc's, with all white space removed.
std::string Squeeze(const std::string& text, bool dropMarkers)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (dropMarkers && line.size() > 2 && line[0] == '#' && line[1] == ' ' && line[2] >= '0' && line[2] <= '9') {
            continue;
        }
        for (char c : line) {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
                out += c;
            }
        }
    }
    return out;
}

// The definitions the run enters, as a header for gcc.
std::string DefinitionsHeader(bool isCpp)
{
    std::set<std::string> texts;
    Divuvazov::HostCompilerAnswers answers;
    EXPECT_EQ(ScanningScheduler::GetSysPreDefined(texts, isCpp, answers), 0);
    std::string header;
    std::set<std::string> seen;
    for (const std::string& t : texts) {
        std::size_t eq = t.find('=');
        std::string name = t.substr(0, eq);
        std::string bare = name.substr(0, name.find('('));
        if (!seen.insert(bare).second || bare == "__cplusplus") {
            continue;  // the first text of a name wins; -xc++ gives __cplusplus
        }
        header += "#define " + name + " " + (eq == std::string::npos ? "1" : t.substr(eq + 1)) + "\n";
    }
    return header;
}

void CompareWithGcc(const std::string& fileName, const std::string& body, bool isCpp)
{
    if (!HostHasGcc()) {
        GTEST_SKIP() << "no gcc on this host";
    }
    TempTree tree;
    std::string source = tree.Write(fileName, body);
    SchedHarness::Run run = SchedHarness::RunSource(source, {}, {}, true);
    ASSERT_TRUE(run.Ok()) << run.Result();
    std::vector<std::string> folders = run.scheduler->GetSearchPaths();
    run.Close();

    std::string defs = tree.Write("defs.h", DefinitionsHeader(isCpp));
    // A C++ source has the host's C++ listing, with the __cplusplus of its
    // default standard, which gcc -xc++ also gives.
    std::string command = std::string("gcc ") + (isCpp ? "-xc++" : "-xc") +
                          " -E -P -undef -U_GNU_SOURCE -nostdinc -w -include '" + defs + "'";
    for (const std::string& f : folders) {
        command += " -isystem '" + f + "'";
    }
    command += " '" + source + "' 2>/dev/null";
    std::string expected = RunCommand(command);
    ASSERT_FALSE(expected.empty());
    std::string ours = Squeeze(run.output, true);
    std::string theirs = Squeeze(expected, false);
    if (ours != theirs) {
        std::size_t i = 0;
        while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i]) {
            ++i;
        }
        std::size_t from = i > 200 ? i - 200 : 0;
        ADD_FAILURE() << "first difference at " << i << "\nours:   " << ours.substr(from, 400)
                      << "\ntheirs: " << theirs.substr(from, 400);
    }
}

}  // namespace

TEST(SchedHostEndToEnd, CLibraryHeadersMatchGcc)
{
    CompareWithGcc("host.c",
                   "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include <pthread.h>\n"
                   "#include <math.h>\n"
                   "int main(void) { printf(\"%f\\n\", sqrt(2.0)); return EXIT_SUCCESS; }\n",
                   false);
}

TEST(SchedHostEndToEnd, CppLibraryHeadersMatchGcc)
{
    CompareWithGcc("host.cpp",
                   "#include <vector>\n#include <map>\n#include <string>\n"
                   "int main() { std::vector<int> v; std::map<int, std::string> m; return v.size() + m.size(); }\n",
                   true);
}

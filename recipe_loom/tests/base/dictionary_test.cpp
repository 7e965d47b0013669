/*
 * The shell dependency dictionary: a real sealed file made with the seal
 * command and read through unseal.so, laid out around a program folder as
 * an installation lays it out (the dictionary under
 * "../config/dependency_dictionary", the library and its key material
 * under "../../../tools/cmd"). A row answers its command without running
 * it; without the file, with an empty one, with a flipped byte or without
 * the library the command runs for real and the log says why.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "InstallLayout.h"
#include "LogCapture.h"
#include "MakefileRun.h"
#include "TestFolder.h"
#include "base/shell_dependency_dict_loader.h"
#include "eval/function_map.h"
#include "tessel/dataparse/DataParse.h"

namespace recipe_loom::testing {
namespace {

const char* const kRows =
    "# a comment line\n"
    "#x,$(shell uname -m),commented\n"
    "k,$(shell uname -m),aarch64\n"
    "k,$(shell  gcc -dumpmachine ),aarch64-linux-gnu\n"
    "short,$(shell hostname)\n"
    "\n";

class Dictionary : public ::testing::Test {
protected:
    Dictionary()
    {
        tessel::DataParse::reset_state();
        program_ = folder_.file("opt/lib/bin");
        folder_.make_folder("opt/lib/bin");
        tool_ = folder_.file("tools/cmd");
        std::filesystem::create_directories(std::filesystem::path(key()).parent_path());
        std::filesystem::create_directories(std::filesystem::path(iv()).parent_path());
        folder_.make_folder("opt/lib/config/dependency_dictionary");
        dictionary_ = folder_.file("opt/lib/config/dependency_dictionary/make_shell.csv.bz2.cipher");
        EXPECT_EQ(run_command({"cp", UNSEAL_SO, tool_ + "/" + sw_layout::kUnsealLib}).status, 0);
        EXPECT_EQ(run_command({SEAL_BIN, "--new-key", key(), iv()}).status, 0);
    }
    ~Dictionary() override { tessel::DataParse::reset_state(); }

    std::string key() const { return tool_ + "/" + sw_layout::kUnsealKey; }
    std::string iv() const { return tool_ + "/" + sw_layout::kUnsealIv; }

    void seal(const std::string& rows) const
    {
        std::string plain = folder_.write("plain.csv", rows);
        CommandResult sealed = run_command({SEAL_BIN, key(), iv(), plain, dictionary_}, "", true);
        ASSERT_EQ(sealed.status, 0) << sealed.output;
    }

    // The expansion of the text by a run whose program lies in program_.
    std::string expand(const std::string& text)
    {
        folder_.write("work/Makefile", "");
        MakefileRun run(folder_.file("work"), ReadSettings{.no_builtin_rules = true});
        init(run.context());
        run.context().run_settings.program_folder = program_;
        run.read();
        return run.expand(text);
    }

    static std::string real(const std::string& command)
    {
        std::string out = run_command({"/bin/bash", "-c", command}).output;
        while (!out.empty() && out.back() == '\n') {
            out.pop_back();
        }
        return out;
    }

    TestFolder folder_;
    std::string program_;
    std::string tool_;
    std::string dictionary_;
    LogCapture log_;
};

TEST_F(Dictionary, ARowAnswersItsCommandWithoutRunningIt)
{
    seal(kRows);
    EXPECT_EQ(expand("$(shell uname -m)"), "aarch64");
    // The row's command is compared without its surrounding blanks.
    EXPECT_EQ(expand("$(shell gcc -dumpmachine)"), "aarch64-linux-gnu");
    // A row of two fields answers nothing.
    EXPECT_EQ(expand("$(shell hostname)"), real("hostname"));
    // The dictionary answers the command as written, not as expanded.
    EXPECT_EQ(expand("$(shell $(firstword uname) -m)"), real("uname -m"));
    EXPECT_EQ(log_.count("Decode the dependency_dictionary successful."), 4U);
    EXPECT_EQ(log_.count("Start loading dependency_dictionary for shell."), 4U);
}

TEST_F(Dictionary, CommentRowsAreDropped)
{
    seal(kRows);
    ShellDependencyDictLoader loader(program_);
    DictionaryRows rows = loader.load_dependency_dictionary();
    // The blank line stays as a row of one empty field.
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"k", "$(shell uname -m)", "aarch64"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"short", "$(shell hostname)"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{""}));
}

TEST_F(Dictionary, WithoutTheFileTheCommandRuns)
{
    EXPECT_EQ(expand("$(shell uname -m) $(shell uname -m)"), real("uname -m") + " " + real("uname -m"));
    EXPECT_EQ(log_.count("Dependency dictionary path does not exist, create a blank dependency dictionary."), 2U);
}

TEST_F(Dictionary, AnEmptyFileIsABlankDictionary)
{
    folder_.write("opt/lib/config/dependency_dictionary/make_shell.csv.bz2.cipher", "");
    EXPECT_EQ(expand("$(shell uname -m)"), real("uname -m"));
    EXPECT_EQ(log_.count("The dependency_dictionary is empty, returning to the blank scan dictionary."), 1U);
}

TEST_F(Dictionary, AFlippedByteIsRefusedAndTheCommandRuns)
{
    seal(kRows);
    {
        std::fstream file(dictionary_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(30);
        char c = 0;
        file.get(c);
        file.seekp(30);
        file.put(static_cast<char>(c ^ 0x01));
    }
    EXPECT_EQ(expand("$(shell uname -m)"), real("uname -m"));
    EXPECT_EQ(log_.count("Load dependency_dictionary error: The data file cannot be deciphered"), 1U);
    EXPECT_EQ(log_.count("Loading dependency_dictionary for shell successful."), 1U);
}

TEST_F(Dictionary, WithoutTheLibraryTheCommandRuns)
{
    seal(kRows);
    std::remove((tool_ + "/config/unseal.so").c_str());
    EXPECT_EQ(expand("$(shell uname -m)"), real("uname -m"));
    EXPECT_EQ(log_.count("Load dependency_dictionary error: "), 1U);
}

}  // namespace
}  // namespace recipe_loom::testing

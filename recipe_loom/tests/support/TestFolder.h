/*
 * Test support: a temporary folder removed at the end of the test, files
 * written into it, and commands run with their output captured.
 */
#ifndef RECIPE_LOOM_TESTS_SUPPORT_TEST_FOLDER_H
#define RECIPE_LOOM_TESTS_SUPPORT_TEST_FOLDER_H

#include <string>
#include <vector>

namespace recipe_loom::testing {

class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Writes the file (making its folders), returns its path.
    std::string write(const std::string& name, const std::string& content) const;
    void make_folder(const std::string& name) const;

private:
    std::string path_;
};

struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs the argument vector (no shell) in the folder and captures standard
// output (and standard error when merge_stderr).
CommandResult run_command(const std::vector<std::string>& argv, const std::string& folder = "",
                          bool merge_stderr = false);

std::string read_file(const std::string& path);

// The lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string& text);

}  // namespace recipe_loom::testing

#endif

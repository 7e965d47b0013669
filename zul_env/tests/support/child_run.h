/*
 * Runs a program as a child process with a chosen environment and collects
 * its exit status, standard output and standard error. The child gets the
 * test's environment without any ZUL_ variable or LD_PRELOAD, then the
 * given variables, and, when asked, LD_PRELOAD naming libzul_env.so. Also
 * reads files back for the checks.
 */
#ifndef ZUL_ENV_TESTS_CHILD_RUN_H
#define ZUL_ENV_TESTS_CHILD_RUN_H

#include <string>
#include <vector>

struct ChildResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

struct ChildSpec {
    std::vector<std::string> argv;
    std::vector<std::string> env;  // NAME=value items added to the child's environment
    bool preload = true;
    std::string cwd;
    std::string preload_value;  // LD_PRELOAD to use instead of the library alone
};

ChildResult run_child(const ChildSpec& spec);

/* Shorthands: a preloaded run with the given variables. */
ChildResult run_preloaded(std::vector<std::string> argv, std::vector<std::string> env = {});
ChildResult run_plain(std::vector<std::string> argv, std::vector<std::string> env = {});

/* A fresh folder under the test's temporary folder, removed by the caller. */
std::string make_temp_dir(const std::string& stem);
void remove_tree(const std::string& path);

/* The whole content of a file ("" when it cannot be read), and a text's
 * lines without their line feeds. */
std::string read_file(const std::string& path);
std::vector<std::string> lines_of(const std::string& text);

/* The path of a program found in PATH, or "" (tests of optional peers). */
std::string find_program(const std::string& name);

#endif

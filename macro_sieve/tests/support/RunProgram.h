// Runs a program with arguments and extra environment variables and
// captures its standard output, standard error and exit status.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mstest {

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or 128 + signal
};

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {}, const std::string& cwd = "");

}  // namespace mstest

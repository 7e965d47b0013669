// Running an outside command without a shell: an argument vector, standard
// input from /dev/null, standard output and error collected, and a time-out
// after which the command's whole process group is killed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace workbaycommon {

struct ChildResult {
    bool started = false;   // false: the program could not be started (see `error`)
    bool timed_out = false;
    int status = -1;        // exit status, or 128 + signal
    std::string out;
    std::string err;
    std::string error;      // why it did not start
};

// `argv[0]` is the program: a path, or a name looked up in `search_path`
// (a ":"-separated list; empty: the PATH of the environment).
ChildResult run_child(const std::vector<std::string>& argv, std::chrono::seconds timeout,
                      const std::string& search_path = "");

// The executable file `name` resolves to on `search_path`, or "".
std::string find_on_path(const std::string& name, const std::string& search_path = "");

}  // namespace workbaycommon

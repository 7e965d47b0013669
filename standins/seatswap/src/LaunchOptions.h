// The launcher's command line. Every option comes with its value, either in
// one argument text ("-b /path") as the tool's analysis service passes them,
// or as two arguments ("-b" "/path"):
//
//   -t TOOL        the tool being started ("divuvazov")
//   -b PROGRAM     the program to start
//   -w WORKER      the account to run it under
//   -s FOLDERS     the task and tools folders, separated by ","
//   -k FILE        the task's abort file
//   -m FOLDER      the user's workspace
//   -f FILE        the parameter file, handed to the program
//   -c FOLDER      the folder of the default log configuration
//
// -b, -w and -f are required; the others are accepted and kept for the
// record. An unknown option or an option given twice is an error.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace seatswap {

struct LaunchOptions {
    std::map<char, std::string> values;

    const std::string& program() const { return values.at('b'); }
    const std::string& worker() const { return values.at('w'); }
    const std::string& parameter_file() const { return values.at('f'); }

    // Throws std::invalid_argument with the reason.
    static LaunchOptions parse(const std::vector<std::string>& args);
};

}  // namespace seatswap

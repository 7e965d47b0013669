// The driver's start-up, run as the first step of main: install paths, the
// tool logger, the module log folder and the module log configurations.
// Any failure throws; nothing is written on standard output.
#pragma once

#include <string>

namespace tessel {

class StartUp {
public:
    // `program` is the running program's resolved path.
    static void run(const std::string& program);

    // Creates <root>/logs/tessel/module_log (its parent 710, itself 770) with
    // the empty files "makefile.log" and "divuvazov.log" (660). What already
    // exists is left as it is.
    static void initial_makefile_log_dir();

    // How the data-file reader reports a failure in this program: an ERROR
    // line with the message in the tool log.
    static void data_parse_report(const std::string& message, const std::string& error_text);
};

}  // namespace tessel

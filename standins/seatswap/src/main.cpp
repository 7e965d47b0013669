// seatswap OPTIONS (see LaunchOptions.h)
//
// Starts the program named by -b with the parameter file named by -f as its
// only argument, under the account named by -w, and ends with that
// program's exit status (the program replaces the launcher). Before that it
// checks that the program is the installed macro_sieve of this install tree
// (<root>/workbayplugins/tessel/cmd/bin/macro_sieve) or a copy of it, and
// that the caller may act as the worker. The program's standard streams and
// environment are the launcher's.
//
// Exit status when nothing is started: 2 for a wrong command line, 126 when
// a check refuses, 127 when the start itself fails; the reason goes to
// standard error.
#include "InstallLayout.h"
#include "LaunchOptions.h"
#include "ProgramCheck.h"
#include "WorkerSwitch.h"
#include "workbaycommon/PathText.h"
#include "workbaycommon/PathUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kUsage = 2;
constexpr int kRefused = 126;
constexpr int kNotStarted = 127;

std::string installed_driver()
{
    std::string root = workbaycommon::PathUtil::root_of_folder(workbaycommon::PathUtil::executable_folder());
    return workbaycommon::path_join({root, sw_layout::kToolDir, sw_layout::kMacroSieve});
}

}  // namespace

int main(int argc, char** argv)
{
    seatswap::LaunchOptions options;
    try {
        options = seatswap::LaunchOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "seatswap: %s\n", error.what());
        return kUsage;
    }
    int fd = -1;
    try {
        fd = seatswap::ProgramCheck::open_checked(options.program(), installed_driver());
        seatswap::WorkerSwitch::become(options.worker());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "seatswap: %s\n", error.what());
        return kRefused;
    }
    std::string program = options.program();
    std::string parameter_file = options.parameter_file();
    char* child_argv[] = {program.data(), parameter_file.data(), nullptr};
    ::fexecve(fd, child_argv, environ);
    std::fprintf(stderr, "seatswap: cannot start '%s': %s\n", program.c_str(), std::strerror(errno));
    return kNotStarted;
}

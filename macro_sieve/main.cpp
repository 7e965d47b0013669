// macro_sieve PARAMETER_FILE
//
// Preprocesses every source file that the parameter file lists with the
// divuvazov library of the entry's work folder and prints one result code per
// file ("0;-1;0;"). Start-up (install paths, log folders, log library) runs
// first; when it fails the program reports on standard error and prints
// nothing on standard output.
#include "tessel/DriverEntry.h"
#include "tessel/PreProcess.h"
#include "tessel/StartUp.h"
#include "tessel/model/Macro.h"
#include "workbaycommon/PathUtil.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    try {
        tessel::StartUp::run(workbaycommon::PathUtil::executable_path());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "macro_sieve: start-up failed: %s\n", error.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "macro_sieve: start-up failed\n");
        return 1;
    }
    model::macro::WhiteLists white_lists;
    tessel::RoadSettings settings{white_lists, tessel::PreProcess::host_machine()};
    return tessel::DriverEntry::run(argc, argv, settings);
}

/*
 * Drives a batch run: the file named by argv[1] is read, and its members are turned one by one
 * into a checked ParamEntry, a PreProcessBin and a printed number, with one settings object shared
 * by the runs.
 */
#include "DriverEntry.h"

#include "ParamFile.h"
#include "PreProcessBin.h"

#include <cstdio>
#include <stdexcept>

namespace tessel {

int DriverEntry::run(int argc, const char* const* argv, RoadSettings& settings)
{
    try {
        if (argc < 2) {
            throw std::out_of_range("list index out of range");
        }
        nlohmann::ordered_json document = ParamFile::read(argv[1]);
        for (const auto& [key, value] : document.items()) {
            // Checked just before its own run, so a bad third entry leaves output such as "0;0;"
            // ahead of the error text.
            ParamEntry entry = ParamFile::entry(key, value);
            PreProcessBin run(entry.source, entry.include_paths, entry.workspace_root, entry.work_folder_name,
                              entry.out_path, settings);
            int result = run.call_preprocess(entry.customized_macros, entry.macro_defs);
            std::printf("%d;", result);
            std::fflush(stdout);
        }
    } catch (const std::exception& error) {
        std::fputs(error.what(), stdout);
        std::fflush(stdout);
        return ErrorStatus;
    } catch (...) {
        std::fputs("unknown error", stdout);
        std::fflush(stdout);
        return ErrorStatus;
    }
    return 0;
}

}  // namespace tessel

/*
 * The program folder of a run, and starting a child through its settings.
 */
#include "eval/run_settings.h"

#include "base/executable_folder.h"

namespace recipe_loom {

std::string resolved_program_folder(const RunSettings& settings)
{
    return settings.program_folder.empty() ? own_executable_folder() : settings.program_folder;
}

ChildResult start_child(const RunSettings& settings, const ChildRequest& request)
{
    return settings.child_starter ? settings.child_starter(request) : run_child(request);
}

}  // namespace recipe_loom

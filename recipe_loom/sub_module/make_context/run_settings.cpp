/*
 * The program folder of a run.
 */
#include "make_context/run_settings.h"

#include "utils/executable_folder.h"

namespace recipe_loom {

std::string resolved_program_folder(const RunSettings& settings)
{
    return settings.program_folder.empty() ? own_executable_folder() : settings.program_folder;
}

}  // namespace recipe_loom

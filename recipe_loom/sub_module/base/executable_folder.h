/*
 * The folder of the running executable, which the program's own files
 * (MAKE, the shell dependency dictionary, the deciphering library) are
 * found from.
 */
#ifndef RECIPE_LOOM_BASE_EXECUTABLE_FOLDER_H
#define RECIPE_LOOM_BASE_EXECUTABLE_FOLDER_H

#include <string>

namespace recipe_loom {

// Throws MakeError when /proc/self/exe cannot be read.
std::string own_executable_folder();

}  // namespace recipe_loom

#endif

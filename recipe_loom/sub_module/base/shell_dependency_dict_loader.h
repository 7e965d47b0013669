/*
 * ShellDependencyDictLoader: the tool's shell dependency dictionary, a
 * sealed comma-separated table whose rows give ready answers for commands
 * of $(shell): field 1 holds '$(shell COMMAND)', field 2 the text that the
 * call gives. The file is "../config/dependency_dictionary/
 * make_shell.csv.bz2.cipher" from the program's folder, deciphered with
 * the library and key material of the tool folder "../../../tools/cmd/"
 * from the same folder. Loaded anew on every call, nothing cached; every
 * failure gives the empty dictionary (and a log line saying why), so that
 * $(shell) runs the command itself.
 */
#ifndef RECIPE_LOOM_BASE_SHELL_DEPENDENCY_DICT_LOADER_H
#define RECIPE_LOOM_BASE_SHELL_DEPENDENCY_DICT_LOADER_H

#include <string>

#include "base/decode_dependency_dictionary.h"

namespace recipe_loom {

class ShellDependencyDictLoader {
public:
    // program_folder: the folder of the program's executable.
    explicit ShellDependencyDictLoader(std::string program_folder);

    // The rows that are not comments (field 0 beginning with "#"), possibly none.
    DictionaryRows load_dependency_dictionary() const;

    // True when the file exists and is not empty.
    static bool dependency_dictionary_exist(const std::string& path);

    std::string dictionary_path() const;
    std::string tool_folder() const;

private:
    std::string program_folder_;
};

}  // namespace recipe_loom

#endif

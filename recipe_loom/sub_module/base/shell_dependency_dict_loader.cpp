/*
 * Loading the shell dependency dictionary: the file checks, deciphering
 * and the comment rows dropped.
 */
#include "base/shell_dependency_dict_loader.h"

#include <sys/stat.h>

#include <exception>

#include "base/make_logger.h"
#include "base/path_text.h"

namespace recipe_loom {

namespace {

// Finds, checks and decodes the dictionary file and hands back its rows without the comment rows.
// Both paths grow from the program folder kept by the constructor. A load tests that the file is
// there, then its size, then decodes it and filters the rows, and an exception from decoding ends
// as an empty result.
constexpr const char* kDictionaryFolder = "../config/dependency_dictionary";
constexpr const char* kDictionaryFile = "make_shell.csv.bz2.cipher";
constexpr const char* kToolFolder = "../../../tools/cmd/";

}  // namespace

ShellDependencyDictLoader::ShellDependencyDictLoader(std::string program_folder)
    : program_folder_(std::move(program_folder))
{
}

std::string ShellDependencyDictLoader::dictionary_path() const
{
    // The ".." is folded as text, so a program folder "/opt/x/bin" leads to
    // "/opt/x/config/dependency_dictionary" without any symbolic link being followed.
    return normalize_path(join_path(join_path(program_folder_, kDictionaryFolder), kDictionaryFile));
}

std::string ShellDependencyDictLoader::tool_folder() const
{
    return normalize_path(join_path(program_folder_, kToolFolder));
}

bool ShellDependencyDictLoader::dependency_dictionary_exist(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

DictionaryRows ShellDependencyDictLoader::load_dependency_dictionary() const
{
    MAKE_LOG_INFO("Start loading dependency_dictionary for shell.");
    std::string path = dictionary_path();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        MAKE_LOG_WARNING("Dependency dictionary path does not exist, create a blank dependency dictionary.");
        return {};
    }
    // Presence was tested above, so this second test singles out the file of size zero for a log
    // line of its own.
    if (!dependency_dictionary_exist(path)) {
        MAKE_LOG_WARNING("The dependency_dictionary is empty, returning to the blank scan dictionary.");
        return {};
    }
    DictionaryRows rows;
    try {
        DictionaryRows all = decode_dependency_dictionary(path, tool_folder());
        MAKE_LOG_INFO("Decode the dependency_dictionary successful.");
        for (std::vector<std::string>& row : all) {
            // front() needs at least one field, so a row without fields skips this test and is
            // kept.
            if (!row.empty() && row.front().starts_with('#')) {
                continue;
            }
            rows.push_back(std::move(row));
        }
    } catch (const std::exception& error) {
        // Drops rows already moved over, so that a caller gets the filtered table whole or not at
        // all.
        rows.clear();
        MAKE_LOG_ERROR("Load dependency_dictionary error: %s", error.what());
    }
    MAKE_LOG_INFO("Loading dependency_dictionary for shell successful.");
    return rows;
}

}  // namespace recipe_loom

/*
 * Deciphering the tool's shell dependency dictionary through the data-file
 * reader DataParse (compiled in from the driver's sources): the deciphering
 * library "config/unseal.so", its key file and initialisation vector are
 * those of the tool folder; the plain text is split into rows of fields at
 * every line end and ",". In this program DataParse reports an
 * initialisation vector it cannot read by printing the error's text on
 * standard output, its default form.
 */
#ifndef RECIPE_LOOM_BASE_DECODE_DEPENDENCY_DICTIONARY_H
#define RECIPE_LOOM_BASE_DECODE_DEPENDENCY_DICTIONARY_H

#include <string>
#include <vector>

namespace recipe_loom {

using DictionaryRows = std::vector<std::vector<std::string>>;

// The rows of the sealed file at path, deciphered with the library and key
// material of tool_folder. Throws (std::exception) when the library cannot
// be loaded, the initialisation vector was never read, or no text comes back.
DictionaryRows decode_dependency_dictionary(const std::string& path, const std::string& tool_folder);

}  // namespace recipe_loom

#endif

/*
 * The dictionary's road through DataParse: decode_config, parse_binary,
 * str_to_list.
 */
#include "base/decode_dependency_dictionary.h"

#include "tessel/dataparse/DataParse.h"

namespace recipe_loom {

DictionaryRows decode_dependency_dictionary(const std::string& path, const std::string& tool_folder)
{
    tessel::DataParse::decode_config(tool_folder);
    std::pair<std::string, std::string> plain = tessel::DataParse::parse_binary(path);
    return tessel::DataParse::str_to_list(plain.first);
}

}  // namespace recipe_loom

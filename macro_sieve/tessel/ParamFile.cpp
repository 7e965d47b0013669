/*
 * Turns the parameter file into typed entries in two steps. read resolves the path and parses the
 * whole text; entry then checks one member's value and copies its items into a ParamEntry by
 * position. Failures are thrown, and those of entry name the key and, for an item of the wrong
 * type, its index.
 */
#include "ParamFile.h"

#include "workbaycommon/FileOps.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace tessel {

namespace {

std::string item_error(const std::string& key, size_t index, const char* expected)
{
    // Indexes count from 0, so a wrong output folder is reported as item 5.
    return "Item " + std::to_string(index) + " of the entry '" + key + "' is not " + expected + ".";
}

std::string text_item(const std::string& key, const nlohmann::ordered_json& list, size_t index)
{
    const auto& item = list.at(index);
    if (!item.is_string()) {
        throw std::runtime_error(item_error(key, index, "a string"));
    }
    return item.get<std::string>();
}

// One element that is not a string rejects the whole list; an empty list is accepted.
std::vector<std::string> list_item(const std::string& key, const nlohmann::ordered_json& list, size_t index)
{
    const auto& item = list.at(index);
    if (!item.is_array()) {
        throw std::runtime_error(item_error(key, index, "a list of strings"));
    }
    std::vector<std::string> texts;
    texts.reserve(item.size());
    for (const auto& element : item) {
        if (!element.is_string()) {
            throw std::runtime_error(item_error(key, index, "a list of strings"));
        }
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

}  // namespace

nlohmann::ordered_json ParamFile::read(const std::string& argument)
{
    // realpath needs room for PATH_MAX bytes and fails for a path that does not exist, so a
    // missing file is reported here, before the read.
    char resolved[PATH_MAX] = {};
    if (::realpath(argument.c_str(), resolved) == nullptr) {
        throw workbaycommon::OsError(errno, argument);
    }
    std::string text = workbaycommon::read_text_file(resolved);
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
    if (!document.is_object()) {
        throw std::runtime_error("The parameter file is not a JSON object: '" + std::string(resolved) + "'");
    }
    return document;
}

ParamEntry ParamFile::entry(const std::string& key, const nlohmann::ordered_json& value)
{
    if (!value.is_array()) {
        throw std::runtime_error("The value of the entry '" + key + "' is not a list.");
    }
    // Guarantees that the at() calls for items 0 to 5 below stay in range.
    if (value.size() < 6) {
        throw std::runtime_error("The entry '" + key + "' has " + std::to_string(value.size()) +
                                 " items; at least 6 are needed.");
    }
    ParamEntry entry;
    entry.source = text_item(key, value, 0);
    entry.include_paths = list_item(key, value, 1);
    entry.macro_defs = list_item(key, value, 2);
    entry.workspace_root = text_item(key, value, 3);
    entry.work_folder_name = text_item(key, value, 4);
    entry.out_path = text_item(key, value, 5);
    // With eight items or more, item 6 is not read and customized_macros stays empty.
    if (value.size() == 7) {
        entry.customized_macros = text_item(key, value, 6);
    }
    return entry;
}

}  // namespace tessel

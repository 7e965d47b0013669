/*
 * The architecture labels of a ".json" result as the lines of the
 * arch_labels fixtures' expected.txt: "FILE block START elif=LINES else=LINE
 * end=LINE arch=BITS else-arch=BITS" and "FILE macro NAME:LINE arch=BITS",
 * for the preprocessor's test and the driver's test of those fixtures.
 */
#ifndef DIVUVAZOV_TESTS_ARCHLABELLINES_H
#define DIVUVAZOV_TESTS_ARCHLABELLINES_H

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ArchLabelLines {

inline std::string Bits(const nlohmann::json& list)
{
    std::string text;
    for (const auto& bit : list) {
        text += (text.empty() ? "" : ",") + std::to_string(bit.get<int>());
    }
    return text.empty() ? "-" : text;
}

// The lines for the blocks and macro uses of source (named name in the
// lines) in a ".json" result.
inline std::vector<std::string> Of(const nlohmann::json& result, const std::string& source, const std::string& name)
{
    std::vector<std::string> lines;
    for (const auto& group : result["blockListInFile"]) {
        for (const auto& block : group["blockList"]) {
            if (block["fileName"] != source) {
                continue;
            }
            std::string elifs;
            for (const auto& line : block.value("elifLine", nlohmann::json())) {
                elifs += (elifs.empty() ? "" : ",") + std::to_string(line.get<int>());
            }
            const nlohmann::json elseLine = block.value("elseLine", nlohmann::json());
            lines.push_back(name + " block " + block["startLine"].dump() + " elif=" + elifs +
                            " else=" + (elseLine.is_null() ? "-" : elseLine.dump()) + " end=" +
                            block["endLine"].dump() + " arch=" + Bits(block["archType"]) +
                            " else-arch=" + Bits(block.value("elseType", nlohmann::json())));
        }
    }
    for (const auto& use : result["usedMacroList"]) {
        if (use["fileName"] == source) {
            lines.push_back(name + " macro " + use["macroName"].get<std::string>() + ":" + use["macroLine"].dump() +
                            " arch=" + Bits(use["archType"]));
        }
    }
    return lines;
}

// The lines that folder's expected.txt lists for the source named name.
inline std::vector<std::string> Expected(const std::string& folder, const std::string& name)
{
    std::ifstream in(folder + "/expected.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + " ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The files of folder with the extension, sorted: the sources (".c") and
// the headers they include (".h").
inline std::vector<std::string> Sources(const std::string& folder, const std::string& extension = ".c")
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == extension) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace ArchLabelLines

#endif

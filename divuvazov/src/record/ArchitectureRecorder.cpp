/*
 * The architecture recorder: the reported uses and blocks kept, and the
 * ".json" result of a run handed to the result writer.
 */
#include "record/ArchitectureRecorder.h"

#include <algorithm>
#include <cstddef>

#include "record/JsonFileBuffer.h"
#include "directives/ScanningSchedulerLog.h"

// Collects what a run reports and turns it into the ".json" result at its end. Expansions and
// defined queries go into the same list of uses, each with its platform bits and the system header
// flag, while inclusions and closed blocks are appended to lists of their own. RunFinished then
// sorts the blocks and passes the collected data to a JsonFileBuffer.
void ArchitectureRecorder::MacroExpanded(const Divuvazov::MacroInfo& use, bool inSystemHeader)
{
    uses.AddCondMacroInfo(use.archType, inSystemHeader, use);
}

void ArchitectureRecorder::DefinedQueried(const Divuvazov::MacroInfo& use, bool inSystemHeader)
{
    uses.AddCondMacroInfo(use.archType, inSystemHeader, use);
}

void ArchitectureRecorder::FileIncluded(const std::string& fileName, const std::string& includerName)
{
    inclusions.push_back({fileName, includerName});
}

void ArchitectureRecorder::ConditionalBlockClosed(const CondMacroBlock& block)
{
    blocks.push_back(block);
}

// Sorting comes first because the writer is given the block list itself; the blocks stay sorted
// even if writing fails.
int ArchitectureRecorder::RunFinished(const std::string& jsonName, const FileInputBufferLogger& fileTable)
{
    SortBlocks();
    return WriteJsonResult(jsonName, fileTable);
}

// Sorts by line, then by file among the named blocks only. Blocks a:9, b:5, unnamed:7 and a:2
// become a:2, b:5, unnamed:7, a:9 and finally a:2, a:9, unnamed:7, b:5.
void ArchitectureRecorder::SortBlocks()
{
    std::stable_sort(blocks.begin(), blocks.end(), [](const CondMacroBlock& a, const CondMacroBlock& b) {
        return a.GetBlockStartLine() < b.GetBlockStartLine();
    });
    // The named blocks are ordered among the places they hold.
    std::vector<std::size_t> namedSlots;
    std::vector<CondMacroBlock> named;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (!blocks[i].GetBlockFileName().empty()) {
            namedSlots.push_back(i);
            named.push_back(blocks[i]);
        }
    }
    // Must be a stable sort, or the line order within a file from the first pass would be lost.
    std::stable_sort(named.begin(), named.end(), [](const CondMacroBlock& a, const CondMacroBlock& b) {
        return a.GetBlockFileName() < b.GetBlockFileName();
    });
    for (std::size_t i = 0; i < namedSlots.size(); ++i) {
        blocks[namedSlots[i]] = named[i];
    }
}

// Returns -1 if the writer cannot be initialised or the output fails.
int ArchitectureRecorder::WriteJsonResult(const std::string& fileName, const FileInputBufferLogger& fileTable)
{
    JsonFileBuffer json;
    if (!json.Init(fileName)) {
        return -1;
    }
    SCHED_INFO("json:%s", fileName.c_str());
    json.GetCondMacroBlocks(&blocks);
    json.GetIncludeFiles(&fileTable);
    json.GetUsedMacros(&uses);
    return json.OutputJsonFile() ? 0 : -1;
}

/*
 * The ".json" result of a run: the closed blocks, the file table and the
 * macro-use records handed to the result writer.
 */
#include "directives/ScanningScheduler.h"

#include "record/JsonFileBuffer.h"
#include "directives/ScanningSchedulerLog.h"

int ScanningScheduler::WriteJsonResult(const std::string& fileName)
{
    JsonFileBuffer json;
    if (!json.Init(fileName)) {
        return -1;
    }
    SCHED_INFO("json:%s", fileName.c_str());
    json.GetCondMacroBlocks(&condBlocks);
    json.GetIncludeFiles(&fileTable);
    json.GetUsedMacros(&macroPos);
    return json.OutputJsonFile() ? 0 : -1;
}

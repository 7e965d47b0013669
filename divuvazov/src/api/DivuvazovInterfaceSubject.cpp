/*
 * The subject behind the C interface: its run and the result texts.
 */
#include "api/DivuvazovInterfaceSubject.h"

#include <unistd.h>

#include <set>

#include "base/DivuvazovLog.h"
#include "base/IdentifyInfo.h"
#include "record/JsonFileBuffer.h"
#include "macro/MacroScanner.h"
#include "input/ScannerHandle.h"

// The run is the C interface's Process: its lines carry that source name.
#define IFACE_LOG(level, ...) DIVUVAZOV_LOG_AT((level), "DivuvazovInterface.cpp", __func__, __LINE__, __VA_ARGS__)

DivuvazovSubject::DivuvazovSubject(int /*unused*/) : scheduler(host)
{
    scheduler.SetObserver(&recorder);
}

// Members go in reverse order: the texts, the settings, then the scheduler,
// which closes the ".i" file, and last the recorder.
DivuvazovSubject::~DivuvazovSubject() = default;

std::uint32_t DivuvazovSubject::GetPlatformBits(const std::string& platform)
{
    if (platform == "X86") {
        return Divuvazov::PLATFORM_X86;
    }
    if (platform == "ARM") {
        return Divuvazov::PLATFORM_ARM;
    }
    if (platform == "OTHERS") {
        return Divuvazov::PLATFORM_OTHERS;
    }
    return 0;
}

void DivuvazovSubject::AddWhiteList(const std::vector<std::string>& names, const std::string& platform)
{
    const std::uint32_t bits = GetPlatformBits(platform);
    IdentifyLogger& table = scheduler.GetMacroTable();
    for (const std::string& name : names) {
        if (name.empty()) {
            continue;  // the table takes no empty name
        }
        if (table.IsIdentifyExist(name)) {
            // Already known or defined (the caller's definitions usually come
            // first): the bits join the entry, its definition stays.
            table.AddMacroPlatformType(name, bits);
            continue;
        }
        Divuvazov::IdentifyInfo info;
        info.platformType = bits;
        info.typeMask = 0;
        table.AddIdentify(name, info);
    }
}

void DivuvazovSubject::EnterPreDefineMacros(ScanningScheduler& scheduler, const std::vector<std::string>& texts)
{
    std::set<std::string> ordered;
    for (const std::string& text : texts) {
        const std::size_t quote = text.find('`');
        if (quote != std::string::npos) {
            ScanningScheduler::ProcessMacroCmdString(text, quote, ordered);
        } else {
            ordered.insert(text);
        }
    }
    for (const std::string& text : ordered) {
        scheduler.ParseCmdMacro(text);  // a refused definition is simply not entered
    }
}

int DivuvazovSubject::Process()
{
    if (processed) {
        // The first run's tables are still in place; a second run over them
        // would not describe the source.
        IFACE_LOG("ERROR", "The subject has already been processed.");
        return -1;
    }
    processed = true;

    MacroScanner::InitexpMap();
    MacroScanner::InitScanArgFuncMap();
    // Requests of earlier subjects are no repetition within this run: left
    // in place, a source whose only include line names the same header as
    // those before it would fail as a cyclic inclusion in the fifth subject.
    ScannerHandle::ResetSpecialCyclicInclusionRecord();
    std::string srcFileName = config.GetSrcFileName();
    scheduler.SetPreConfig(config);

    // A result left by an earlier run must not pass for this run's.
    if (!srcFileName.empty()) {
        const std::string jsonName = scheduler.GetOutputFileName(".json");
        unlink(jsonName.c_str());
    }

    int result = scheduler.InitScheduler(srcFileName);
    if (result != 0) {
        IFACE_LOG("ERROR", "InitScheduler return value: %d.", result);
        return result;
    }
    result = scheduler.Process();
    IFACE_LOG("INFO", "Preprocess return value: %d.", result);
    if (result != 0) {
        return result;
    }
    result = scheduler.Finish();
    if (result != 0) {
        IFACE_LOG("ERROR", "Finish return value: %d.", result);
        return result;
    }
    return 0;
}

const std::string& DivuvazovSubject::BuildIncludeList()
{
    for (const std::string& name : JsonFileBuffer::CollectIncludeFiles(scheduler.GetFileTable())) {
        includeListText += name;
        includeListText += '\n';
    }
    return includeListText;
}

const std::string& DivuvazovSubject::BuildMacroList()
{
    for (const auto& [name, info] : scheduler.GetMacroTable().GetIdentifies()) {
        if ((info.typeMask & Divuvazov::IDENTIFY_DEFINED) != 0) {
            macroListText += name;
            macroListText += '\n';
        }
    }
    return macroListText;
}

/*
 * The object behind the C interface's handle: one scheduler with its macro
 * table, the host compiler's answers it is given, the settings of the run
 * and the two texts that the getters return.
 * A subject serves one source file and runs once.
 */
#ifndef DIVUVAZOV_DIVUVAZOVINTERFACESUBJECT_H
#define DIVUVAZOV_DIVUVAZOVINTERFACESUBJECT_H

#include <string>
#include <vector>

#include "base/DivuvazovConfig.h"
#include "directives/ScanningScheduler.h"
#include "host/HostCompilerAnswers.h"
#include "record/ArchitectureRecorder.h"

class DivuvazovSubject {
public:
    explicit DivuvazovSubject(int unused);
    ~DivuvazovSubject();
    DivuvazovSubject(const DivuvazovSubject&) = delete;
    DivuvazovSubject& operator=(const DivuvazovSubject&) = delete;

    ScanningScheduler& GetScanningScheduler() { return scheduler; }
    DivuvazovConfig& GetDivuvazovConfig() { return config; }
    std::string& GetIncludeListBuffer() { return includeListText; }
    std::string& GetMacroListBuffer() { return macroListText; }

    // The whole run: 0, or -1 (also for a second run of the same subject).
    int Process();

    // Enters the platform bits of each name into the macro table; a name
    // that is already defined keeps its definition and gains the bits.
    void AddWhiteList(const std::vector<std::string>& names, const std::string& platform);
    // The platform bits of a white-list name: "X86" 1, "ARM" 2, "OTHERS" 4,
    // any other text 0.
    static std::uint32_t GetPlatformBits(const std::string& platform);

    // Enters definition texts (NAME, NAME=VALUE, NAME(PARAMS)=VALUE) into
    // the scheduler's macro table at once, in byte order without
    // duplicates; back-quoted commands in a text are run first.
    static void EnterPreDefineMacros(ScanningScheduler& scheduler, const std::vector<std::string>& texts);

    // Append the headers that the run read / the defined macro names, one
    // per line, and return the whole text.
    const std::string& BuildIncludeList();
    const std::string& BuildMacroList();

private:
    // The recorder of the run and the host's answers, before the scheduler
    // that reports to the one and asks the other.
    ArchitectureRecorder recorder;
    Divuvazov::HostCompilerAnswers host;
    ScanningScheduler scheduler;
    DivuvazovConfig config;
    std::string includeListText;
    std::string macroListText;
    bool processed = false;
};

#endif /* DIVUVAZOV_DIVUVAZOVINTERFACESUBJECT_H */

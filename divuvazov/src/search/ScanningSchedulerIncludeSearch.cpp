/*
 * Header search for include lines: where the search starts, whether the
 * found file is a system header, when a found file is skipped, and the
 * include chain reported for a header that is not found.
 */
#include <libgen.h>

#include <vector>

#include "directives/ScanningScheduler.h"

#include "directives/ScanningSchedulerLog.h"
#include "input/FileInputBuffer.h"

namespace {
// The folder of the including file, for the quoted form; empty unless it
// is absolute.
std::string IncluderFolder(const std::string& includerName)
{
    std::vector<char> copy(includerName.begin(), includerName.end());
    copy.push_back('\0');
    std::string folder = dirname(copy.data());
    return !folder.empty() && folder[0] == '/' ? folder : std::string();
}

// True when path lies inside folder, decided on whole path components.
bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    if (folder == "/") {
        return !path.empty() && path[0] == '/';
    }
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}
}  // namespace

void ScanningScheduler::HeaderPathIndexUpdate(Divuvazov::HeaderFileInfo& info, bool includeNext,
                                              Divuvazov::FileBufferStatusType& status)
{
    if (includeNext) {
        // The search goes on after the folder where the includer was found.
        info.pathIdx = info.pathIdx + 1;
    } else if (status == Divuvazov::FILE_BUFFER_SYSTEM) {
        info.pathIdx = sysPathStart;
    } else {
        info.pathIdx = 0;
    }
}

FileInputBuffer* ScanningScheduler::GetIncludeFile(Divuvazov::IncludeMacroType kind,
                                                   Divuvazov::FileBufferStatusType& status,
                                                   Divuvazov::HeaderFileInfo& info)
{
    bool includeNext = kind == Divuvazov::INCLUDE_MACRO_INCLUDE_NEXT;
    // A quoted include starts in the folder of the includer's path as built
    // (which names the same folder as the canonical one), so that the path
    // of what it finds reads as gcc's does.
    std::string includerFolder;
    std::string canonicalFolder;
    if (!includeNext && !info.angleForm) {
        canonicalFolder = IncluderFolder(info.includerName);
        includerFolder = info.includerBuiltName.empty() ? canonicalFolder : IncluderFolder(info.includerBuiltName);
    }
    HeaderPathIndexUpdate(info, includeNext, status);

    int index = info.pathIdx;
    info.builtPath.clear();
    FileInputBuffer* file =
        fileTable.SearchIncludeFile(info.requestedName, index, searchPaths, includerFolder, &info.builtPath);
    info.pathIdx = index;
    if (file == nullptr) {
        return nullptr;
    }
    if (info.pathIdx >= sysPathStart && static_cast<std::size_t>(info.pathIdx) < searchPaths.size() &&
        (canonicalFolder.empty() || !IsInsideFolder(file->GetFileName(), canonicalFolder))) {
        status = Divuvazov::FILE_BUFFER_SYSTEM;
    }
    return file;
}

bool ScanningScheduler::HasIncludeFile(const std::string& name, bool angleForm, bool includeNext)
{
    return !FindIncludeFilePath(name, angleForm, includeNext).empty();
}

std::string ScanningScheduler::FindIncludeFilePath(const std::string& name, bool angleForm, bool includeNext)
{
    // Where an include line of the current file would start its search.
    Divuvazov::HeaderFileInfo info;
    info.angleForm = angleForm;
    info.requestedName = name;
    Divuvazov::FileBufferStatusType status = Divuvazov::FILE_BUFFER_USER;
    if (const ScannerHandle::BufferPtr& layer = scannerHandle.GetCurScannerFileInputBuffer()) {
        const FileInputBufferLocation& loc = layer->GetFileInputBufferLoction();
        info.pathIdx = layer->GetFilePathIdx();
        info.includerName = loc.GetOriFileName();
        if (loc.IsFoundAsSysFile()) {
            status = Divuvazov::FILE_BUFFER_SYSTEM;
        }
    }
    std::string includerFolder;
    if (!includeNext && !angleForm) {
        includerFolder = IncluderFolder(info.includerName);
    }
    HeaderPathIndexUpdate(info, includeNext, status);
    int index = info.pathIdx;
    return fileTable.FindIncludeFilePath(name, index, searchPaths, includerFolder);
}

int ScanningScheduler::OpenIncludeFile(Divuvazov::IncludeMacroType kind, Divuvazov::FileBufferStatusType& status,
                                       Divuvazov::HeaderFileInfo& info,
                                       std::shared_ptr<FileInputBufferSmartLocNode>& node)
{
    FileInputBuffer* file = GetIncludeFile(kind, status, info);
    if (file == nullptr) {
        OutputIncludeTrace(info.requestedName, node);
        return -1;
    }
    if (file->GetFileInputBufferStatus() == Divuvazov::FILE_READ_ONCE) {
        // "#pragma once" ran in it, or it was imported before.
        PlatformsFileSkipped(file->GetFileName(), info.includerName);
        return 0;
    }
    if (kind == Divuvazov::INCLUDE_MACRO_IMPORT) {
        file->SetFileInputBufferStatus(Divuvazov::FILE_READ_ONCE);
    }
    std::string sentry = file->GetIncludeSentry();
    if (!sentry.empty()) {
        Divuvazov::IdentifyInfo guard;
        if (macroTable.GetIdentify(sentry, guard) && (guard.typeMask & Divuvazov::IDENTIFY_DEFINED) != 0) {
            // Its include guard is defined.
            PlatformsFileSkipped(file->GetFileName(), info.includerName);
            return 0;
        }
    }
    if (scannerHandle.FileInputBufferPush(file, status, info.pathIdx, node, &info.builtPath) == -1) {
        return -1;
    }
    PlatformsFileEntered(file->GetFileName(), info.includerName);
    if (observer != nullptr) {
        observer->FileIncluded(file->GetFileName(), info.includerName);
    }
    return 0;
}

void ScanningScheduler::OutputIncludeTrace(const std::string& requestedName,
                                           std::shared_ptr<FileInputBufferSmartLocNode>& node)
{
    if (node != nullptr) {
        scannerHandle.SetCoveredFileBufferLoc(node->GetFileInputBufferLoc());
        scannerHandle.SetCoveredIncludeTrace(node);
        if (scannerHandle.IncludeTraceEmpty()) {
            scannerHandle.IncludeTracePush(&node->GetFileInputBufferLoc());
        }
    }
    bool first = true;
    while (!scannerHandle.IncludeTraceEmpty()) {
        FileInputBufferLocation* loc = scannerHandle.IncludeTraceTop();
        scannerHandle.IncludeTracePop();
        if (loc == nullptr) {
            continue;
        }
        std::string name = loc->GetOriFileName();
        if (first) {
            SCHED_INFO("In file included from %s:%d", name.c_str(), static_cast<int>(loc->GetOriLineNum()));
            first = false;
        } else {
            SCHED_INFO("%s:%d", name.c_str(), static_cast<int>(loc->GetOriLineNum()));
        }
    }
    SCHED_ERROR("Not found a #include file: %s", requestedName.c_str());
}

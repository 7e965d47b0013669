/*
 * The fourteen C functions of divuvazov. Each checks its pointers, works on
 * the subject behind the handle and never lets an exception out: anything
 * thrown is logged as an ERROR and the function returns its failure value.
 */
#include "divuvazov/DivuvazovInterface.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/ChTypeLogger.h"
#include "base/Divuvazov.h"
#include "api/DivuvazovInterfaceSubject.h"
#include "base/DivuvazovLog.h"
#include "log/LogHandlerRecorder.h"

namespace {

// Logged by the functions that take nothing but the handle; the others use the text below, which
// does not tell which of the pointers was null.
const char* const NULL_SUBJECT = "divuvazov is nullptr";
const char* const NULL_ARGUMENT = "The input parameter pointer has a null pointer.";

// Logs the exception being handled; called only from a catch block.
void ReportException(const char* function, long line) noexcept
{
    // The inner try throws the current exception again to sort it by type. The outer one swallows
    // whatever the logging itself throws, because an exception leaving a noexcept function would
    // terminate the process.
    try {
        try {
            throw;
        } catch (const std::exception& e) {
            DIVUVAZOV_LOG_AT("ERROR", __FILE__, function, line, "Unexpected failure: %s", e.what());
        } catch (...) {
            DIVUVAZOV_LOG_AT("ERROR", __FILE__, function, line, "Unexpected failure.");
        }
    } catch (...) {
        // Nothing more can be reported.
    }
}

DivuvazovSubject* AsSubject(void* subject)
{
    // The cast checks nothing: the handle must come from CreateDivuvazovSubject and must not have
    // been freed yet.
    return static_cast<DivuvazovSubject*>(subject);
}

// The caller's array as texts; a null element is the empty text.
std::vector<std::string> ToTexts(const char** items, int count)
{
    std::vector<std::string> texts;
    // A zero or negative count gives an empty list. A positive count must not exceed the array's
    // real length, which cannot be checked here.
    for (int i = 0; i < count; ++i) {
        texts.emplace_back(items[i] != nullptr ? items[i] : "");
    }
    return texts;
}

// Resolved folders in the given order; those that do not resolve are dropped.
std::vector<std::string> ResolveFolders(const char** dirs, int count)
{
    std::vector<std::string> folders;
    for (const std::string& dir : ToTexts(dirs, count)) {
        // Declared inside the loop so that each folder starts with an empty text; a text still
        // empty after the call marks a folder to drop. If the second of three fails, the first and
        // third remain, in that order.
        std::string resolved;
        Divuvazov::BuildAbsolutePath(resolved, dir);
        if (!resolved.empty()) {
            folders.push_back(resolved);
        }
    }
    return folders;
}

}  // namespace

extern "C" {

void* CreateDivuvazovSubject(const char* logCfgPath)
{
    try {
        // Init only sets bits in a shared table, so running it again for a further subject changes
        // nothing.
        ChTypeLogger::Init();
        // g_logId is shared by the process, so each new subject replaces the log handler id that
        // earlier ones were using.
        g_logId = LogHandlerRecorder::GetRecorder().CreateLogHandler(logCfgPath != nullptr ? logCfgPath : "");
        // The caller owns the result and releases it with FreeDivuvazovSubject. If memory for the
        // object itself runs out, null is returned without a log line; an exception from the
        // constructor goes to the catch block.
        return new (std::nothrow) DivuvazovSubject(0);
    } catch (...) {
        ReportException(__func__, __LINE__);
        return nullptr;
    }
}

void FreeDivuvazovSubject(void* subject)
{
    try {
        if (subject == nullptr) {
            DIVUVAZOV_ERROR("%s", NULL_SUBJECT);
            return;
        }
        // The texts returned by GetIncludeFiles and GetMacroDefines live inside the subject, so
        // their pointers end with it.
        delete AsSubject(subject);
    } catch (...) {
        ReportException(__func__, __LINE__);
    }
}

void SetSrcFileName(void* subject, const char* path)
{
    try {
        if (subject == nullptr || path == nullptr) {
            DIVUVAZOV_ERROR("%s", NULL_ARGUMENT);
            return;
        }
        std::string resolved;
        Divuvazov::BuildAbsolutePath(resolved, path);
        // An unresolved path is only warned about: the empty text still goes to both setters
        // below, and the caller gets no return value to test.
        if (resolved.empty()) {
            DIVUVAZOV_WARNING("Set src filename is not existed! filename: %s", path);
        }
        // Process passes these settings to the scheduler when it starts, so they have to be made
        // before that call.
        DivuvazovConfig& config = AsSubject(subject)->GetDivuvazovConfig();
        config.SetSrcFileName(resolved);
        // An absolute path keeps its spelling for the file's name; a
        // relative one is named by the canonical path.
        config.SetSrcFileSpelling(!resolved.empty() && path[0] == '/' ? std::string(path) : resolved);
    } catch (...) {
        ReportException(__func__, __LINE__);
    }
}

void SetOutputPath(void* subject, const char* dir)
{
    try {
        if (subject == nullptr || dir == nullptr) {
            DIVUVAZOV_ERROR("%s", NULL_ARGUMENT);
            return;
        }
        std::string resolved;
        Divuvazov::BuildAbsolutePath(resolved, dir);
        // As with the source name, a folder that does not resolve is passed on as the empty text
        // after the warning.
        if (resolved.empty()) {
            DIVUVAZOV_WARNING("Set output path is not existed! outputPath: %s", dir);
        }
        AsSubject(subject)->GetDivuvazovConfig().SetOutputPath(resolved);
    } catch (...) {
        ReportException(__func__, __LINE__);
    }
}

void SetOutputFileName(void* subject, const char* name)
{
    try {
        if (subject == nullptr || name == nullptr) {
            DIVUVAZOV_ERROR("%s", NULL_ARGUMENT);
            return;
        }
        // The name is handed over as given, without the path resolving that the folder and source
        // setters do.
        AsSubject(subject)->GetDivuvazovConfig().SetOutputFileName(name);
    } catch (...) {
        ReportException(__func__, __LINE__);
    }
}

void SetOutputJsonFileName(void* subject, const char* name)
{
    try {
        if (subject == nullptr || name == nullptr) {
            DIVUVAZOV_ERROR("%s", NULL_ARGUMENT);
            return;
        }
        AsSubject(subject)->GetDivuvazovConfig().SetOutputJsonFileName(name);
    } catch (...) {
        ReportException(__func__, __LINE__);
    }
}

void SetWhiteList(void* subject, const char** names, int count, const char* platform)
{
    try {
        if (subject == nullptr || names == nullptr || platform == nullptr) {
            DIVUVAZOV_ERROR("%s", NULL_ARGUMENT);
            return;
        }
        // The platform must match "X86", "ARM" or "OTHERS" exactly; with another text the names
        // are entered without platform bits. A null name arrives as the empty text, which
        // AddWhiteList skips.
        AsSubject(subject)->AddWhiteList(ToTexts(names, count), platform);
    } catch (...) {
        ReportException(__func__, __LINE__);
    }
}

void SetSysIncludePaths(void* subject, const char** dirs, int count)
{
    try {
        if (subject == nullptr || dirs == nullptr) {
            DIVUVAZOV_ERROR("%s", NULL_ARGUMENT);
            return;
        }
        // A count below one is not refused here: it passes an empty list on to the settings.
        AsSubject(subject)->GetDivuvazovConfig().SetSysIncludePaths(ResolveFolders(dirs, count));
    } catch (...) {
        ReportException(__func__, __LINE__);
    }
}

void SetProjIncludePaths(void* subject, const char** dirs, int count)
{
    try {
        if (subject == nullptr || dirs == nullptr) {
            DIVUVAZOV_ERROR("%s", NULL_ARGUMENT);
            return;
        }
        AsSubject(subject)->GetDivuvazovConfig().SetProjIncludePaths(ResolveFolders(dirs, count));
    } catch (...) {
        ReportException(__func__, __LINE__);
    }
}

void SetPreDefineMacros(void* subject, const char** defs, int count)
{
    try {
        if (subject == nullptr || defs == nullptr) {
            DIVUVAZOV_ERROR("%s", NULL_ARGUMENT);
            return;
        }
        // Nothing to define, so the macro table is left as it is.
        if (count < 1) {
            return;
        }
        // The definitions go straight into the scheduler's macro table, not into the config.
        // Within one call they are sorted and duplicates merged: "B=2", "A=1", "B=2" enter as
        // "A=1", then "B=2". Separate calls are entered in the order they are made.
        DivuvazovSubject::EnterPreDefineMacros(AsSubject(subject)->GetScanningScheduler(), ToTexts(defs, count));
    } catch (...) {
        ReportException(__func__, __LINE__);
    }
}

void SetGccFormat(void* subject)
{
    try {
        if (subject == nullptr) {
            DIVUVAZOV_ERROR("%s", NULL_SUBJECT);
            return;
        }
        AsSubject(subject)->GetDivuvazovConfig().SetGccFormat(true);
    } catch (...) {
        ReportException(__func__, __LINE__);
    }
}

int Process(void* subject)
{
    try {
        if (subject == nullptr) {
            DIVUVAZOV_ERROR("%s", NULL_SUBJECT);
            return -1;
        }
        // Every nonzero result becomes -1, so the reason is found only in the log. The subject
        // marks itself as processed before the run begins, so a failed run cannot be repeated on
        // the same handle.
        return AsSubject(subject)->Process() == 0 ? 0 : -1;
    } catch (...) {
        ReportException(__func__, __LINE__);
        return -1;
    }
}

const char* GetIncludeFiles(void* subject)
{
    try {
        if (subject == nullptr) {
            DIVUVAZOV_ERROR("%s", NULL_SUBJECT);
            return nullptr;
        }
        // The pointer leads into a buffer owned by the subject. A further call appends to that
        // buffer and may move it, so the caller should copy the text before calling again or
        // freeing the subject.
        return AsSubject(subject)->BuildIncludeList().c_str();
    } catch (...) {
        ReportException(__func__, __LINE__);
        return nullptr;
    }
}

const char* GetMacroDefines(void* subject)
{
    try {
        if (subject == nullptr) {
            DIVUVAZOV_ERROR("%s", NULL_SUBJECT);
            return nullptr;
        }
        // Lists the entries marked as defined; a name known only from SetWhiteList has an empty
        // type mask and is left out. The pointer is bound by the same lifetime as that of
        // GetIncludeFiles.
        return AsSubject(subject)->BuildMacroList().c_str();
    } catch (...) {
        ReportException(__func__, __LINE__);
        return nullptr;
    }
}

}  // extern "C"

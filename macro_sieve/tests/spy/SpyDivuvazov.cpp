// A stand-in for divuvazov's C interface. Every call is appended as one line
// to the file named by DIVUVAZOV_SPY_LOG:
//   <function> copy=<path of this loaded copy> n=<subjects created by it> <arguments...>
// Process returns DIVUVAZOV_SPY_PROCESS when set, else 0 when the source file
// exists and -1 when it does not (as the real library does). A successful
// Process writes an empty result "<output folder>/<source stem>.json".
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>

namespace {

int g_subjects = 0;  // per loaded copy: shows that state carries over

struct Subject {
    std::string source;
    std::string output;
};

// Source "/w/a.c" with output folder "/out" gives "/out/a.json". The folder is not created here;
// if the file cannot be opened, nothing is written and no error is raised.
void write_empty_result(const Subject& subject)
{
    if (subject.output.empty()) {
        return;
    }
    // For a name without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole name
    // is kept.
    std::string name = subject.source.substr(subject.source.rfind('/') + 1);
    name = name.substr(0, name.rfind('.'));
    if (FILE* out = std::fopen((subject.output + "/" + name + ".json").c_str(), "w")) {
        std::fputs("{\n    \"blockListInFile\": [],\n    \"includeFileList\": [],\n    \"usedMacroList\": []\n}\n", out);
        std::fclose(out);
    }
}

// Asks the dynamic loader which file holds this very function. Copies of the library loaded from
// different paths thus sign their lines differently.
std::string copy_path()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&copy_path), &info) == 0 || info.dli_fname == nullptr) {
        return "?";
    }
    return info.dli_fname;
}

// Opening in append mode and closing after each line lets several loaded copies share one log and
// leaves it complete after each call.
void record(const std::string& line)
{
    const char* file = std::getenv("DIVUVAZOV_SPY_LOG");
    if (file == nullptr) {
        return;
    }
    if (FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "%s\n", line.c_str());
        std::fclose(out);
    }
}

std::string head(const char* function)
{
    return std::string(function) + " copy=" + copy_path() + " n=" + std::to_string(g_subjects);
}

// Two items give "2 [a|b]" and an empty list "0 []", while a null array gives "(null)" whatever
// the count, so a test can tell the last two apart.
std::string joined(const char** items, int count)
{
    if (items == nullptr) {
        return "(null)";
    }
    std::string text = std::to_string(count) + " [";
    for (int i = 0; i < count; ++i) {
        text += (i > 0 ? "|" : "") + std::string(items[i] != nullptr ? items[i] : "(null)");
    }
    return text + "]";
}

std::string text(const char* value)
{
    return value != nullptr ? value : "(null)";
}

}  // namespace

extern "C" {

void* CreateDivuvazovSubject(const char* logCfgPath)
{
    // Counted before the line is written, so the first creation logs n=1. Freeing does not count
    // down: n is the number created, not the number alive.
    ++g_subjects;
    record(head(__func__) + " " + text(logCfgPath));
    return new Subject();
}

void FreeDivuvazovSubject(void* subject)
{
    record(head(__func__));
    delete static_cast<Subject*>(subject);
}

void SetSrcFileName(void* subject, const char* path)
{
    record(head(__func__) + " " + text(path));
    // A null path is stored as the text "(null)", so it does not count as an unset source in
    // Process.
    static_cast<Subject*>(subject)->source = text(path);
}

void SetOutputPath(void* subject, const char* dir)
{
    record(head(__func__) + " " + text(dir));
    static_cast<Subject*>(subject)->output = text(dir);
}
// The name is only logged; the result file is named after the source, whatever is set here or as
// the JSON file name.
void SetOutputFileName(void*, const char* name)
{
    record(head(__func__) + " " + text(name));
}
void SetOutputJsonFileName(void*, const char* name)
{
    record(head(__func__) + " " + text(name));
}

void SetWhiteList(void*, const char** names, int count, const char* platform)
{
    record(head(__func__) + " " + text(platform) + " " + joined(names, count));
}

void SetSysIncludePaths(void*, const char** dirs, int count)
{
    record(head(__func__) + " " + joined(dirs, count));
}
void SetProjIncludePaths(void*, const char** dirs, int count)
{
    record(head(__func__) + " " + joined(dirs, count));
}
void SetPreDefineMacros(void*, const char** defs, int count)
{
    record(head(__func__) + " " + joined(defs, count));
}
void SetGccFormat(void*)
{
    record(head(__func__));
}

int Process(void* subject)
{
    record(head(__func__));
    // A scripted value is returned before the source is looked at, so even a scripted 0 leaves no
    // result file.
    if (const char* scripted = std::getenv("DIVUVAZOV_SPY_PROCESS")) {
        return std::atoi(scripted);
    }
    struct stat st {};
    const Subject& run = *static_cast<Subject*>(subject);
    if (run.source.empty() || ::stat(run.source.c_str(), &st) != 0) {
        return -1;
    }
    write_empty_result(run);
    return 0;
}

// Returns a string literal, which the caller must not free. Unlike the setters, this call and the
// next leave no line in the log.
const char* GetIncludeFiles(void*)
{
    return "";
}
const char* GetMacroDefines(void*)
{
    return "";
}

}  // extern "C"

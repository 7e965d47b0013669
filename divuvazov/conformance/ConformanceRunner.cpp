/*
 * Conformance runner: preprocesses each listed source file with divuvazov,
 * through its C interface, and with gcc, and compares the two.
 *
 *   divuvazov_conformance --lib zadozadavaza.so --exemptions FILE --work DIR
 *                         [--jobs N] [--timeout SECONDS] LIST...
 *
 * A list holds one case a line: "c" or "c++", the source file, then -IDIR,
 * -isystemDIR and -DTEXT options, separated by blanks. Lines starting with
 * "#" are comments.
 *
 * Every case runs in a process of its own (a crash or a hang of one case
 * fails that case only). A case is identical, differing (text, included
 * files or block lines; the first difference is printed), failed (Process
 * gave -1, or the run crashed or timed out) or skipped (gcc itself fails on
 * it). Exit status 0 when no case differs or fails, 1 otherwise, 2 for a
 * usage error.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Compare.h"
#include "EngineLibrary.h"
#include "Exemptions.h"

// Spawn hands this environment to posix_spawnp, so gcc runs with the runner's own PATH, locale and
// include variables.
extern char** environ;

namespace {

using namespace Conformance;
namespace fs = std::filesystem;

// One line of a list. The option texts are held without their prefix: "-I/opt/inc" leaves
// "/opt/inc" in includes. RunCase puts the prefixes back for gcc, while RequestFor hands the bare
// texts to the engine.
struct Case {
    std::string language;
    std::string source;
    std::vector<std::string> includes;
    std::vector<std::string> sysIncludes;
    std::vector<std::string> definitions;
};

// ParseArgs fills this. Library, exemptions, work directory and at least one list are required;
// the others keep these defaults, one case at a time and 300 seconds a case.
struct Settings {
    std::string library;
    std::string exemptionsPath;
    std::string work;
    int jobs = 1;
    int timeout = 300;
    std::vector<std::string> lists;
};

// The architecture macros that the white lists of the driver hold, a few
// of each list, so that the JSON result has blocks to check.
const std::vector<std::string> X86_NAMES = {"__x86_64__", "__x86_64", "__i386__", "__i386", "__amd64__",
                                            "__SSE2__", "__AVX__", "__AVX2__", "_M_X64", "_M_IX86"};
const std::vector<std::string> ARM_NAMES = {"__aarch64__", "__arm__", "__ARM_NEON", "__ARM_ARCH", "_M_ARM64"};
const std::vector<std::string> OTHER_NAMES = {"__powerpc__", "__powerpc64__", "__mips__", "__s390__",
                                              "__riscv", "__sparc__", "__loongarch__", "__ia64__"};

// ok says whether the file could be opened. An empty file gives ok true and an empty text, while a
// missing one gives ok false and an empty text, so callers that must tell them apart have to look
// at ok.
std::string ReadFile(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Runs a program with an argument vector; standard output and error go to
// the given files. The exit status, or -1 when it cannot be run.
int Spawn(const std::vector<std::string>& args, const std::string& out, const std::string& err)
{
    // The vector borrows the characters of args, which must stay unchanged until the program is
    // started. No shell is involved, so blanks and quotes in a path or a macro definition reach
    // the program as they are.
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading from /dev/null gives the program an end of file at once, so it cannot wait for input
    // on the runner's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return -1;
    }
    int status = 0;
    // A program killed by a signal has no exit status and counts as not run. Waiting here also
    // means that no child of Spawn is left over for the wait() in main to pick up.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

bool ParseList(const std::string& path, std::vector<Case>& cases, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Case item;
        // A blank line yields no first word and is passed over. Since the extraction skips leading
        // blanks, an indented "#" starts a comment too.
        if (!(words >> item.language) || item.language[0] == '#') {
            continue;
        }
        if ((item.language != "c" && item.language != "c++") || !(words >> item.source)) {
            error = path + ": bad line: " + line;
            return false;
        }
        std::string option;
        while (words >> option) {
            // rfind with position 0 is a test for a prefix. An option and its text must form one
            // word: "-I dir" would store an empty folder and then stop at "dir" as an unknown
            // option. For the same reason a definition cannot contain blanks.
            if (option.rfind("-isystem", 0) == 0) {
                item.sysIncludes.push_back(option.substr(8));
            } else if (option.rfind("-I", 0) == 0) {
                item.includes.push_back(option.substr(2));
            } else if (option.rfind("-D", 0) == 0) {
                item.definitions.push_back(option.substr(2));
            } else {
                error = path + ": unknown option " + option;
                return false;
            }
        }
        cases.push_back(item);
    }
    return true;
}

// The include folders that gcc searches in C++ mode but not in C mode, in
// their order.
std::vector<std::string> HostCxxOnlyFolders(const std::string& work)
{
    auto folders = [&](const char* language) {
        std::string err = work + "/host-search.txt";
        // With -v gcc writes its search list to standard error, so that is the stream kept. Both
        // languages use the same file, which is possible because each run is waited for and read
        // before the next one truncates it.
        Spawn({"gcc", language, "-v", "-E", "/dev/null"}, "/dev/null", err);
        bool ok = false;
        std::istringstream text(ReadFile(err, ok));
        std::vector<std::string> result;
        std::string line;
        bool inside = false;
        while (std::getline(text, line)) {
            // The folders stand between the "#include <...>" line and the "End of search" line,
            // each indented by one blank: " /usr/include" gives "/usr/include". The "#include
            // "..."" heading does not match, so folders listed under it are left out.
            if (line.rfind("#include <...>", 0) == 0) {
                inside = true;
            } else if (line.rfind("End of search", 0) == 0) {
                inside = false;
            } else if (inside && line.size() > 1 && line[0] == ' ') {
                result.push_back(Canonical(line.substr(1)));
            }
        }
        return result;
    };
    std::vector<std::string> cFolders = folders("-xc");
    std::vector<std::string> result;
    for (const std::string& folder : folders("-xc++")) {
        // The order of the C++ list is kept. If C++ searches A, B, C and C searches B, C, the
        // result is A alone.
        if (std::find(cFolders.begin(), cFolders.end(), folder) == cFolders.end()) {
            result.push_back(folder);
        }
    }
    return result;
}

// Worked out once in main before the first fork; each child reads its own inherited copy.
struct Host {
    std::vector<std::string> cxxOnlyFolders;
};

// A child's result for the parent, passed as text in the case's "result" file. For an exempted
// case detail holds the exemption's name, by which main counts; for the other statuses it is a
// message.
struct Outcome {
    std::string status; // identical, differing, failed, skipped, exempted
    std::string detail;
};

// The configuration that points the engine's log at divuvazov.log in dir, the file that FirstError
// reads. The names and the ERROR level here must stay in step with that method.
std::string LogCfg(const std::string& dir)
{
    return "{\n    \"autoReload\": false,\n    \"backupCount\": 1,\n    \"logFile\": \"divuvazov.log\",\n"
           "    \"logHeaderFormat\": \"%level\",\n    \"logLevel\": \"ERROR\",\n    \"logPath\": \"" +
           dir + "\",\n    \"logSize\": 10485760\n}\n";
}

// The first ERROR line of the engine's log, for the report of a failed run.
std::string FirstError(const std::string& dir)
{
    bool ok = false;
    std::istringstream log(ReadFile(dir + "/divuvazov.log", ok));
    std::string line;
    std::string result;
    while (std::getline(log, line)) {
        // A line that starts with "[" opens a new log entry and ends the one being collected. The
        // lines "[x] ERROR a", "b", "[x] ERROR c" therefore give "[x] ERROR a b".
        if (!result.empty() && line.rfind("[", 0) == 0) {
            break;
        }
        if (!result.empty() || line.find("ERROR") != std::string::npos) {
            result += (result.empty() ? "" : " ") + line;
        }
    }
    // The cut at 300 characters also limits what an expect-failure message can match, since
    // RunCase searches this shortened text.
    return result.empty() ? "no ERROR line in the log" : result.substr(0, 300);
}

// The engine's request for a case, its outputs and log in dir.
EngineRequest RequestFor(const Case& item, const std::string& dir, const Exemptions& exemptions)
{
    EngineRequest request;
    request.logCfgPath = dir + "/log.json";
    WriteFile(request.logCfgPath, LogCfg(dir));
    request.projIncludes = item.includes;
    request.sysIncludes = item.sysIncludes;
    request.definitions = item.definitions;
    // Added after the case's own definitions, so the engine receives them at the end of the list.
    for (const Exemption* exemption : exemptions.OfKind("engine-define", item.language)) {
        request.definitions.push_back(exemption->value);
    }
    request.source = item.source;
    request.outputDir = dir + "/out";
    fs::create_directories(request.outputDir);
    request.x86 = X86_NAMES;
    request.arm = ARM_NAMES;
    request.others = OTHER_NAMES;
    return request;
}

// The engine keeps the host compiler's answers (include folders,
// predefined macros, the __has_ operators) for the life of its process, as
// a batch driver's process does. One run of the first case of each
// language in this process, before the cases are forked, hands them to
// every case.
void WarmHostAnswers(const std::vector<Case>& cases, const EngineLibrary& engine, const Exemptions& exemptions,
                     const std::string& work)
{
    std::set<std::string> languages;
    for (const Case& item : cases) {
        // insert reports whether the language is new. ParseList admits only "c" and "c++", so at
        // most two warm runs take place, in warm-1 and warm-2.
        if (!languages.insert(item.language).second) {
            continue;
        }
        const std::string dir = work + "/warm-" + std::to_string(languages.size());
        fs::create_directories(dir);
        // The result is dropped on purpose of the loop: the same case runs again in its own
        // process, and that run decides its outcome.
        engine.Run(RequestFor(item, dir, exemptions));
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
}

// Runs in the child process. The checks go from gcc's own success through the engine's result, its
// output files, the JSON blocks and the included headers to the text, and the first one that fails
// decides the outcome.
Outcome RunCase(const Case& item, const std::string& dir, const EngineLibrary& engine, const Exemptions& exemptions,
                const Host& host)
{
    // gcc first: a file that gcc cannot preprocess is skipped.
    std::vector<std::string> gcc = {"gcc", "-E", "-P", "-x", item.language};
    for (const std::string& dirName : item.includes) {
        gcc.push_back("-I" + dirName);
    }
    for (const std::string& dirName : item.sysIncludes) {
        gcc.push_back("-isystem" + dirName);
    }
    for (const std::string& text : item.definitions) {
        gcc.push_back("-D" + text);
    }
    for (const Exemption* exemption : exemptions.OfKind("gcc-define", item.language)) {
        gcc.push_back("-D" + exemption->value);
    }
    // gcc handles -D and -U in the order given, so these come last and remove a macro even when
    // the case or a gcc-define entry has defined it.
    for (const Exemption* exemption : exemptions.OfKind("gcc-undef", item.language)) {
        gcc.push_back("-U" + exemption->value);
    }
    // This kind carries no value; its presence for the language is the switch. The folders follow
    // the case's own -isystem folders and are searched after them.
    if (!exemptions.OfKind("gcc-cxx-search", item.language).empty()) {
        for (const std::string& folder : host.cxxOnlyFolders) {
            gcc.push_back("-isystem" + folder);
        }
    }
    // -MD lists system headers as well as the project's, which the comparison with includeFileList
    // needs. With -P gcc leaves line markers out of gcc.i.
    gcc.insert(gcc.end(), {"-MD", "-MF", dir + "/gcc.d", "-o", dir + "/gcc.i", item.source});
    if (Spawn(gcc, "/dev/null", dir + "/gcc.err") != 0) {
        return {"skipped", "gcc fails"};
    }

    EngineRequest request = RequestFor(item, dir, exemptions);
    bool ok = false;
    std::set<std::string> gccIncludes = ReadDependencies(ReadFile(dir + "/gcc.d", ok), item.source);
    // skip-text and expect-failure name the source or a file that it reads.
    auto exempted = [&](const std::string& kind) -> const Exemption* {
        if (const Exemption* found = exemptions.Matching(kind, item.language, item.source)) {
            return found;
        }
        for (const std::string& path : gccIncludes) {
            if (const Exemption* found = exemptions.Matching(kind, item.language, path)) {
                return found;
            }
        }
        return nullptr;
    };
    if (engine.Run(request) != 0) {
        std::string error = FirstError(dir);
        // An expected failure needs two matches: the case reads a file that the entry names, and
        // the logged error contains the entry's message. An entry without a message accepts any
        // error, as the empty text is found in every string.
        for (const Exemption* exemption : exemptions.OfKind("expect-failure", item.language)) {
            bool reads = exemptions.Matching("expect-failure", item.language, item.source) == exemption;
            for (const std::string& path : gccIncludes) {
                reads = reads || path.find(exemption->value) != std::string::npos;
            }
            if (reads && error.find(exemption->message) != std::string::npos) {
                return {"exempted", exemption->name};
            }
        }
        return {"failed", error};
    }

    // The outputs are looked up by the source's name without folder and last extension:
    // "src/a.b.cpp" gives "a.b.i" and "a.b.json".
    std::string stem = fs::path(item.source).stem().string();
    std::string engineText = ReadFile(request.outputDir + "/" + stem + ".i", ok);
    if (!ok) {
        return {"failed", "no .i file"};
    }
    std::string jsonText = ReadFile(request.outputDir + "/" + stem + ".json", ok);
    if (!ok) {
        return {"failed", "no .json file"};
    }
    std::string gccText = ReadFile(dir + "/gcc.i", ok);

    std::set<std::string> engineIncludes;
    // Besides checking the blocks, this call fills engineIncludes, so it has to come before the
    // two header loops.
    std::string fault = CheckJson(jsonText, engineIncludes);
    if (!fault.empty()) {
        return {"differing", "block: " + fault};
    }
    // The two loops compare the sets in both directions. A skip-include entry excuses a path
    // whether it is gcc or the engine that lists it alone.
    for (const std::string& path : gccIncludes) {
        if (engineIncludes.count(path) == 0 && exemptions.Matching("skip-include", item.language, path) == nullptr) {
            return {"differing", "include: gcc reads " + path + ", includeFileList lacks it"};
        }
    }
    for (const std::string& path : engineIncludes) {
        if (gccIncludes.count(path) == 0 && exemptions.Matching("skip-include", item.language, path) == nullptr) {
            return {"differing", "include: includeFileList has " + path + ", gcc does not read it"};
        }
    }
    // Placed after the block and header checks, so a skip-text entry excuses only the text; a
    // wrong block or header list still makes the case differ.
    if (const Exemption* exemption = exempted("skip-text")) {
        return {"exempted", exemption->name};
    }
    // The largest applicable drift wins: entries of 1 and 3 allow 3. With no entry it stays 0 and
    // line numbers must agree exactly.
    unsigned drift = 0;
    for (const Exemption* exemption : exemptions.OfKind("line-drift", item.language)) {
        drift = std::max(drift, static_cast<unsigned>(std::stoul(exemption->value)));
    }
    fault = CompareText(engineText, gccText, !exemptions.OfKind("engine-null-directives", item.language).empty(),
                        drift, !exemptions.OfKind("unescape-question-marks", item.language).empty());
    if (!fault.empty()) {
        return {"differing", "text: " + fault};
    }
    return {"identical", ""};
}

bool ParseArgs(int argc, char** argv, Settings& settings)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the following argument and moves i past it, so the loop does not read it again as
        // an option or a list. It gives false when the option is the last argument.
        auto value = [&](std::string& target) {
            if (i + 1 >= argc) {
                return false;
            }
            target = argv[++i];
            return true;
        };
        std::string number;
        if (arg == "--lib") {
            if (!value(settings.library)) return false;
        } else if (arg == "--exemptions") {
            if (!value(settings.exemptionsPath)) return false;
        } else if (arg == "--work") {
            if (!value(settings.work)) return false;
        } else if (arg == "--jobs") {
            if (!value(number)) return false;
            // atoi gives 0 for text that is no number, so "--jobs x" and "--jobs 0" both become 1.
            // With 0 jobs the loop in main would wait for a child before having started one.
            settings.jobs = std::max(1, std::atoi(number.c_str()));
        } else if (arg == "--timeout") {
            if (!value(number)) return false;
            // At least 1, because alarm(0) sets no alarm and would leave the case without a time
            // limit.
            settings.timeout = std::max(1, std::atoi(number.c_str()));
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            settings.lists.push_back(arg);
        }
    }
    return !settings.library.empty() && !settings.exemptionsPath.empty() && !settings.work.empty() &&
           !settings.lists.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Settings settings;
    if (!ParseArgs(argc, argv, settings)) {
        std::cerr << "usage: " << argv[0]
                  << " --lib LIBRARY --exemptions FILE --work DIR [--jobs N] [--timeout S] LIST...\n";
        return 2;
    }
    std::string error;
    Exemptions exemptions;
    // Exemptions, lists and library are all loaded before any case starts, so a mistake in one of
    // them ends the run with status 2 and no partial report.
    if (!exemptions.Load(settings.exemptionsPath, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    std::vector<Case> cases;
    for (const std::string& list : settings.lists) {
        if (!ParseList(list, cases, error)) {
            std::cerr << error << "\n";
            return 2;
        }
    }
    EngineLibrary engine;
    if (!engine.Load(settings.library, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    // The directory has to exist before HostCxxOnlyFolders, since Spawn creates its output file
    // there but no folders.
    fs::create_directories(settings.work);
    settings.work = Canonical(settings.work);
    Host host{HostCxxOnlyFolders(settings.work)};
    WarmHostAnswers(cases, engine, exemptions, settings.work);

    // Each case in a child process; at most `jobs` at a time.
    std::map<pid_t, std::size_t> running;
    // Indexed like cases, so the report follows the order of the lists whichever child ends first.
    std::vector<Outcome> outcomes(cases.size());
    auto caseDir = [&](std::size_t index) { return settings.work + "/case" + std::to_string(index); };
    // Waits for any one child, finds its case by process id and turns its result file into an
    // outcome.
    auto reap = [&]() {
        int status = 0;
        pid_t pid = wait(&status);
        if (pid <= 0) {
            return;
        }
        std::size_t index = running[pid];
        running.erase(pid);
        bool ok = false;
        std::string text = ReadFile(caseDir(index) + "/result", ok);
        // Both are needed: a child that was killed counts as failed even if a result file exists,
        // and one that left by itself without writing the file gives "no result". A timeout shows
        // up here as death by the alarm signal.
        if (!ok || !WIFEXITED(status)) {
            std::string why = WIFSIGNALED(status) ? std::string("killed by signal ") + strsignal(WTERMSIG(status))
                                                  : std::string("no result");
            outcomes[index] = {"failed", why};
            return;
        }
        // Only the first line break separates the parts, so the detail may hold more of them.
        // "skipped\ngcc fails" gives the status "skipped" and the detail "gcc fails".
        std::size_t newline = text.find('\n');
        outcomes[index] = {text.substr(0, newline), newline == std::string::npos ? "" : text.substr(newline + 1)};
        // Directories of differing and failed cases stay, with gcc's output and whatever the
        // engine wrote, for a look at the cause.
        if (outcomes[index].status == "identical" || outcomes[index].status == "skipped" ||
            outcomes[index].status == "exempted") {
            std::error_code ignored;
            fs::remove_all(caseDir(index), ignored);
        }
    };
    std::cout.flush();
    for (std::size_t index = 0; index < cases.size(); ++index) {
        // With 4 jobs the fifth case waits here until one of the first four has ended.
        while (static_cast<int>(running.size()) >= settings.jobs) {
            reap();
        }
        std::string dir = caseDir(index);
        std::error_code ignored;
        // Clears what an earlier run left in the same work directory. An old result or .i file
        // could otherwise be taken for this run's.
        fs::remove_all(dir, ignored);
        fs::create_directories(dir);
        pid_t pid = fork();
        if (pid == 0) {
            // The signal's default action ends the child, which reap then reports by the signal's
            // name. The alarm is set after fork because a child does not inherit a pending one.
            alarm(static_cast<unsigned>(settings.timeout));
            Outcome outcome = RunCase(cases[index], dir, engine, exemptions, host);
            WriteFile(dir + "/result", outcome.status + "\n" + outcome.detail);
            // _exit skips the exit handlers and static destructors and does not write out stream
            // buffers copied from the parent.
            _exit(0);
        }
        if (pid < 0) {
            outcomes[index] = {"failed", "fork failed"};
            continue;
        }
        running[pid] = index;
    }
    // The loop above only waits when all places are taken, so the last children are collected here
    // before anything is counted.
    while (!running.empty()) {
        reap();
    }

    std::map<std::string, int> counts;
    std::map<std::string, int> byExemption;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Outcome& outcome = outcomes[index];
        ++counts[outcome.status];
        if (outcome.status == "exempted") {
            ++byExemption[outcome.detail];
        }
        if (outcome.status == "differing" || outcome.status == "failed") {
            std::cout << outcome.status << ": " << cases[index].language << " " << cases[index].source << ": "
                      << outcome.detail << "\n";
        }
    }
    // Exempted cases count as run, skipped ones do not. Ten cases with 2 skipped, 1 exempted and 7
    // identical give "files run: 8" and exit status 0. Reading a status that never occurred adds
    // it to the map as 0.
    int run = static_cast<int>(cases.size()) - counts["skipped"];
    std::cout << "files run: " << run << ", identical: " << counts["identical"]
              << ", exempted: " << counts["exempted"] << ", differing: " << counts["differing"]
              << ", failed: " << counts["failed"] << " (skipped, gcc fails on them: " << counts["skipped"] << ")\n";
    for (const auto& [name, count] : byExemption) {
        std::cout << "  exempted by [" << name << "]: " << count << "\n";
    }
    return counts["differing"] + counts["failed"] == 0 ? 0 : 1;
}

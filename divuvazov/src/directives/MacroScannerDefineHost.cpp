/*
 * Definition texts from outside the source: back-quoted shell commands
 * inside a definition text, whose output is put in their place, and the
 * host compiler's predefined macros read from its listing.
 */
#include <set>
#include <string>
#include <vector>

#include "directives/ScanningScheduler.h"

#include "base/DivuvazovConfigShell.h"
#include "macro/HasOperator.h"
#include "base/HostAnswers.h"
#include "directives/ScanningSchedulerLog.h"

namespace {
// The __has_ operators that conditions test (__has_include(<x.h>)) are
// entered as operators of their own (IdentifyLogger::AddHasOperators), never
// from the host's listing, which names some of them as macros.
bool IsHasOperator(const std::string& name)
{
    return Divuvazov::HasOperatorOf(name) != Divuvazov::HasOperatorKind::NONE;
}

// The output's pieces as fgets hands them over, each without its line feed.
std::vector<std::string> OutputLines(const std::string& output)
{
    std::vector<std::string> lines;
    for (std::string piece : Divuvazov::SplitOutputPieces(output)) {
        piece = piece.substr(0, piece.find('\0'));
        if (!piece.empty() && piece.back() == '\n') {
            piece.pop_back();
        }
        lines.push_back(piece);
    }
    return lines;
}

// One line of the host's listing ("#define NAME VALUE") as a definition
// text; name is the macro's identifier. False for a line without a name.
bool HostDefineToText(std::string line, std::string& name, std::string& text)
{
    std::size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        return false;
    }
    line.erase(0, blank + 1);  // the "#define" word
    std::size_t end = line.find(' ');
    std::string macro = line.substr(0, end);
    if (macro.empty()) {
        return false;
    }
    std::string rest = end == std::string::npos ? std::string() : line.substr(end);
    std::size_t value = rest.find_first_not_of(' ');
    // A macro the host lists without a value is defined empty, as the host
    // defines it (__USER_LABEL_PREFIX__): "NAME=", not the bare NAME that
    // would mean "1".
    text = macro + "=" + (value == std::string::npos ? std::string() : rest.substr(value));
    name = macro.substr(0, macro.find('('));
    return true;
}
}  // namespace

int ScanningScheduler::ProcessMacroCmdString(const std::string& text, std::size_t quotePos,
                                             std::set<std::string>& texts)
{
    std::string work = text;
    std::string result;
    std::size_t open = quotePos;
    for (;;) {
        std::size_t close = work.find('`', open + 1);
        if (close == std::string::npos) {
            SCHED_WARNING("not complete pair of char '`' from macro: %s.", text.c_str());
            return -1;
        }
        result += work.substr(0, open);
        std::string output;
        if (GetMacroCmdResult(text, work.substr(open + 1, close - open - 1), output) == -1) {
            return -1;
        }
        result += output;
        work.erase(0, close + 1);
        open = work.find('`');
        if (open == std::string::npos) {
            break;
        }
    }
    result += work;
    texts.insert(result);
    return 0;
}

int ScanningScheduler::GetMacroCmdResult(const std::string& text, const std::string& command, std::string& output)
{
    output.clear();
    Divuvazov::ShellCommandResult run;
    if (!Divuvazov::RunShellCommand(command + " 2>/dev/null", Divuvazov::SHELL_DEFINE_OUTPUT_CAP,
                                    Divuvazov::SHELL_TIMEOUT_SECONDS, run)) {
        SCHED_WARNING("popen faild from cmd: %s, macro: %s.", command.c_str(), text.c_str());
        return -1;
    }
    // The output's lines run together.
    for (const std::string& line : OutputLines(run.output)) {
        output += line;
    }
    if (output.empty()) {
        SCHED_WARNING("popen content is null from cmd: %s, macro: %s.", command.c_str(), text.c_str());
    }
    return 0;
}

int ScanningScheduler::GetSysPreDefined(std::set<std::string>& texts, bool isCpp, Divuvazov::HostAnswers& host)
{
    Divuvazov::HostListing listing;
    host.PredefinedMacros(isCpp, listing);
    return GetSysPreDefined(texts, isCpp, listing.run, listing.started);
}

int ScanningScheduler::GetSysPreDefined(std::set<std::string>& texts, bool isCpp,
                                        const Divuvazov::ShellCommandResult& run, bool started)
{
    if (!started) {
        return -1;
    }
    bool listsCplusplus = false;
    for (const std::string& line : OutputLines(run.output)) {
        std::string definition;
        std::string name;
        if (HostDefineToText(line, name, definition) && !IsHasOperator(name)) {
            listsCplusplus = listsCplusplus || name == "__cplusplus";
            texts.insert(definition);
        }
    }
    // The C++ listing defines __cplusplus itself; a host that gave none
    // still leaves C++ sources with one.
    if (isCpp && !listsCplusplus) {
        texts.insert("__cplusplus=199711L");
    }
    return 0;
}

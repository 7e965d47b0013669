/*
 * The commands put to the host compiler and the reading of the value of a
 * __has_ operator from its output.
 */
#include "host/HostCompilerAnswers.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "base/DivuvazovConfigShell.h"
#include "host/HostQueryCache.h"

namespace Divuvazov {

// The host compiler's include search list, only the folder lines between
// the two headings of its listing.
const char* const HostCompilerAnswers::C_INCLUDE_QUERY =
    "gcc -xc -v - -fsyntax-only < /dev/null 2>&1 |                        "
    "sed -e '/^#include <...>/,/^End of search/{ //!b };d'";
const char* const HostCompilerAnswers::CPP_INCLUDE_QUERY =
    "gcc -xc++ -v - -fsyntax-only < /dev/null 2>&1 |                        "
    "sed -e '/^#include <...>/,/^End of search/{ //!b };d'";
const char* const HostCompilerAnswers::PREDEFINED_QUERY = "gcc -E -dM -</dev/null";
const char* const HostCompilerAnswers::CXX_PREDEFINED_QUERY = "gcc -x c++ -dM -E -</dev/null";

namespace {

bool IsNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// An identifier, or two joined by "::": the only operands that reach a
// command, so that no operand can change what the shell runs.
bool IsOperandName(const std::string& name)
{
    std::size_t i = 0;
    for (int part = 0; part < 2; ++part) {
        if (i >= name.size() || !IsNameStart(name[i])) {
            return false;
        }
        while (i < name.size() && IsNameChar(name[i])) {
            ++i;
        }
        if (i == name.size()) {
            return true;
        }
        if (part == 1 || name.compare(i, 2, "::") != 0) {
            return false;
        }
        i += 2;
    }
    return false;
}

// The listings put at the same time, in the order of the commands.
void RunAll(const std::vector<std::string>& commands, const std::vector<HostListing*>& listings)
{
    std::vector<ShellCommandResult> runs;
    std::vector<bool> started = HostQueryCache::Run(commands, SHELL_OUTPUT_CAP, SHELL_TIMEOUT_SECONDS, runs);
    for (std::size_t i = 0; i < listings.size(); ++i) {
        listings[i]->run = runs[i];
        listings[i]->started = started[i];
    }
}

}  // namespace

const char* HostCompilerAnswers::PredefinedQuery(bool isCpp)
{
    return isCpp ? CXX_PREDEFINED_QUERY : PREDEFINED_QUERY;
}

std::string HostCompilerAnswers::HostQuery(HasOperatorKind kind, const std::string& name, bool isCpp)
{
    // The include operators are answered by the include search.
    const bool hostOperator = kind != HasOperatorKind::INCLUDE && kind != HasOperatorKind::INCLUDE_NEXT;
    const char* op = HasOperatorName(kind);
    if (op == nullptr || !hostOperator || !IsOperandName(name)) {
        return std::string();
    }
    // The host's preprocessor evaluates the operator in running text.
    return std::string("printf '%s\\n' '") + op + "(" + name + ")' | gcc -E -P -x " + (isCpp ? "c++" : "c") +
           " - 2>/dev/null";
}

std::int64_t HostCompilerAnswers::ParseHostAnswer(const std::string& output)
{
    std::size_t digit = output.find_first_of("0123456789");
    if (digit == std::string::npos) {
        return 0;
    }
    return std::strtoll(output.c_str() + digit, nullptr, 10);
}

void HostCompilerAnswers::IncludeFolders(HostListing& c, HostListing& cpp)
{
    RunAll({C_INCLUDE_QUERY, CPP_INCLUDE_QUERY}, {&c, &cpp});
}

void HostCompilerAnswers::PredefinedMacros(bool isCpp, HostListing& listing)
{
    listing.started = HostQueryCache::RunOne(PredefinedQuery(isCpp), SHELL_OUTPUT_CAP, SHELL_TIMEOUT_SECONDS,
                                             listing.run);
}

void HostCompilerAnswers::RunListings(bool isCpp, HostListing& c, HostListing& cpp, HostListing& predefined)
{
    RunAll({C_INCLUDE_QUERY, CPP_INCLUDE_QUERY, PredefinedQuery(isCpp)}, {&c, &cpp, &predefined});
}

std::int64_t HostCompilerAnswers::HasOperatorValue(const char* op, const std::string& name, bool isCpp)
{
    if (op == nullptr) {
        return 0;
    }
    const std::string command = HostQuery(HasOperatorOf(op), name, isCpp);
    if (command.empty()) {
        return 0;
    }
    ShellCommandResult run;
    if (!HostQueryCache::RunOne(command, SHELL_DEFINE_OUTPUT_CAP, SHELL_TIMEOUT_SECONDS, run)) {
        return 0;
    }
    return ParseHostAnswer(run.output);
}

}  // namespace Divuvazov

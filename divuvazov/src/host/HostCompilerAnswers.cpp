/*
 * The commands put to the host compiler and the reading of the value of a
 * __has_ operator from its output.
 */
#include "host/HostCompilerAnswers.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <vector>

#include "base/DivuvazovConfigShell.h"
#include "host/HasOperatorBatch.h"
#include "host/HostQueryCache.h"

namespace Divuvazov {

// The host compiler's include search list, only the folder lines between
// the two headings of its listing.
const char* const HostCompilerAnswers::C_INCLUDE_QUERY =
    "gcc -xc -v - -fsyntax-only < /dev/null 2>&1 |                        "
    "sed -e '/^#include <...>/,/^End of search/{ //!b };d'";
// The listing goes to standard error, hence 2>&1. In sed, the empty pattern // repeats the last
// pattern tried, so within the range a line that matches neither heading branches to the end and
// is printed, while the headings and everything outside the range reach d and are dropped.
const char* const HostCompilerAnswers::CPP_INCLUDE_QUERY =
    "gcc -xc++ -v - -fsyntax-only < /dev/null 2>&1 |                        "
    "sed -e '/^#include <...>/,/^End of search/{ //!b };d'";
// The empty input leaves only the compiler's own macros in the dump.
const char* const HostCompilerAnswers::PREDEFINED_QUERY = "gcc -E -dM -</dev/null";
const char* const HostCompilerAnswers::CXX_PREDEFINED_QUERY = "gcc -x c++ -dM -E -</dev/null";
// The two commands are joined by ";" so the second runs even when the first fails; their outputs
// follow each other in one listing.
const char* const HostCompilerAnswers::TARGET_QUERY = "gcc -dumpmachine 2>/dev/null; gcc -print-multiarch 2>/dev/null";

namespace {

// The cast matters for bytes above 127: isalpha is undefined for a negative char.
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
    // For "std::move" the first pass stops at 3, the "::" moves i to 5, and the second pass
    // reaches the size, 9, so the name is accepted. "a::" fails because no name start follows, and
    // an empty name fails at once.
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
        // A second part must end the name, so "a::b::c" is refused here. For "a:" compare sees
        // only the one character left, which differs from "::".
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
    // Run gives runs and started one entry per command, so listings must not be longer than
    // commands, and entry i of both must belong together.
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

std::string HostCompilerAnswers::HostLine(HasOperatorKind kind, const std::string& name)
{
    // The include operators are answered by the include search.
    const bool hostOperator = kind != HasOperatorKind::INCLUDE && kind != HasOperatorKind::INCLUDE_NEXT;
    const char* op = HasOperatorName(kind);
    if (op == nullptr || !hostOperator || !IsOperandName(name)) {
        return std::string();
    }
    // The result holds no quote or blank from the operand, which lets HostInputCommand put it
    // between single quotes as it stands.
    return std::string(op) + "(" + name + ")";
}

std::string HostCompilerAnswers::HostInputCommand(const std::vector<std::string>& lines, bool isCpp)
{
    // The host's preprocessor evaluates the operators in running text.
    std::string command = "printf '%s\\n'";
    // printf uses its format again for each argument, so every question lands on an input line of
    // its own.
    for (const std::string& line : lines) {
        command += " '" + line + "'";
    }
    // Without -P the output would begin with line markers, whose numbers ParseHostAnswer would
    // take for the value.
    return command + " | gcc -E -P -x " + (isCpp ? "c++" : "c") + " - 2>/dev/null";
}

std::string HostCompilerAnswers::HostQuery(HasOperatorKind kind, const std::string& name, bool isCpp)
{
    std::string line = HostLine(kind, name);
    return line.empty() ? std::string() : HostInputCommand({line}, isCpp);
}

std::int64_t HostCompilerAnswers::ParseHostAnswer(const std::string& output)
{
    // Blank lines before the value are skipped, and strtoll stops at a suffix: "\n201907L\n" gives
    // 201907.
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

void HostCompilerAnswers::RunListings(bool isCpp, HostListing& c, HostListing& cpp, HostListing& predefined,
                                      HostListing& targets)
{
    // These are the same command texts that IncludeFolders and PredefinedMacros use, so answers
    // kept here serve those calls later without another run.
    RunAll({C_INCLUDE_QUERY, CPP_INCLUDE_QUERY, PredefinedQuery(isCpp), TARGET_QUERY},
           {&c, &cpp, &predefined, &targets});
}

std::int64_t HostCompilerAnswers::HasOperatorValue(const char* op, const std::string& name, bool isCpp,
                                                   const HasOperatorCandidates* candidates)
{
    if (op == nullptr) {
        return 0;
    }
    const std::string command = HostQuery(HasOperatorOf(op), name, isCpp);
    if (command.empty()) {
        return 0;
    }
    ShellCommandResult run;
    // Lookup comes first so that the candidates are gathered only when the host would have to run
    // anyway.
    if (candidates != nullptr && !HostQueryCache::Lookup(command, SHELL_DEFINE_OUTPUT_CAP, run)) {
        AnswerWithCandidates({op, name}, isCpp, *candidates);
    }
    // After a batch this normally finds the kept answer. When the batch left none, the question is
    // run alone, so the value does not depend on the batch having worked.
    if (!HostQueryCache::RunOne(command, SHELL_DEFINE_OUTPUT_CAP, SHELL_TIMEOUT_SECONDS, run)) {
        return 0;
    }
    return ParseHostAnswer(run.output);
}

void HostCompilerAnswers::AnswerWithCandidates(const HasOperatorQuery& asked, bool isCpp,
                                               const HasOperatorCandidates& candidates)
{
    std::vector<HasOperatorQuery> gathered;
    candidates.Gather(gathered);
    // The candidates that can be asked and are not answered yet, each once,
    // after the question asked.
    std::vector<HasOperatorQuery> questions = {asked};
    // commands and questions stay parallel, with the question asked at index 0. Its command also
    // goes into seen, so a candidate that repeats it is dropped.
    std::vector<std::string> commands = {HostQuery(HasOperatorOf(asked.op), asked.name, isCpp)};
    std::set<std::string> seen(commands.begin(), commands.end());
    for (HasOperatorQuery& candidate : gathered) {
        std::string command = HostQuery(HasOperatorOf(candidate.op), candidate.name, isCpp);
        // Duplicates are judged by command text. With A asked and B, A, B gathered, the questions
        // become A, B.
        if (command.empty() || !seen.insert(command).second) {
            continue;
        }
        questions.push_back(std::move(candidate));
        commands.push_back(std::move(command));
    }
    const std::vector<bool> kept = HostQueryCache::Kept(commands);
    std::vector<HasOperatorQuery> open;
    // The limit counts open questions only, so candidates already answered take no room. Index 0
    // is taken whatever Kept says, because Kept ignores the output cap under which Lookup has just
    // missed.
    for (std::size_t i = 0; i < questions.size() && open.size() < MAX_CANDIDATES; ++i) {
        if (i == 0 || !kept[i]) {
            open.push_back(std::move(questions[i]));
        }
    }
    // With no candidate to share the run, the question is left to the RunOne call in
    // HasOperatorValue.
    if (open.size() > 1) {
        HasOperatorBatch::Answer(open, isCpp);
    }
}

}  // namespace Divuvazov

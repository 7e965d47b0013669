/*
 * The answers of the __has_ operators: the include search for the two
 * include operators, the host compiler's own preprocessor for the others.
 */
#include "host/ScanningSchedulerHasOperators.h"

#include <cctype>
#include <cstdlib>

#include "base/Divuvazov.h"
#include "base/DivuvazovConfigShell.h"
#include "host/HostQueryCache.h"
#include "directives/ScanningScheduler.h"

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

}  // namespace

bool ScanningSchedulerHasOperators::HasInclude(const std::string& name, bool angleForm, bool includeNext)
{
    return scheduler.HasIncludeFile(name, angleForm, includeNext);
}

std::string ScanningSchedulerHasOperators::HostQuery(Divuvazov::HasOperatorKind kind, const std::string& name,
                                                     bool isCpp)
{
    // The include operators are answered by the include search.
    const bool hostOperator = kind != Divuvazov::HasOperatorKind::INCLUDE &&
                              kind != Divuvazov::HasOperatorKind::INCLUDE_NEXT;
    const char* op = Divuvazov::HasOperatorName(kind);
    if (op == nullptr || !hostOperator || !IsOperandName(name)) {
        return std::string();
    }
    // The host's preprocessor evaluates the operator in running text.
    return std::string("printf '%s\\n' '") + op + "(" + name + ")' | gcc -E -P -x " + (isCpp ? "c++" : "c") +
           " - 2>/dev/null";
}

std::int64_t ScanningSchedulerHasOperators::ParseHostAnswer(const std::string& output)
{
    std::size_t digit = output.find_first_of("0123456789");
    if (digit == std::string::npos) {
        return 0;
    }
    return std::strtoll(output.c_str() + digit, nullptr, 10);
}

std::int64_t ScanningSchedulerHasOperators::HostAnswer(Divuvazov::HasOperatorKind kind, const std::string& name)
{
    const std::string command =
        HostQuery(kind, name, Divuvazov::CheckCppSrcFileName(scheduler.GetPreConfig().GetSrcFileName()));
    if (command.empty()) {
        return 0;
    }
    Divuvazov::ShellCommandResult run;
    if (!Divuvazov::HostQueryCache::RunOne(command, Divuvazov::SHELL_DEFINE_OUTPUT_CAP,
                                           Divuvazov::SHELL_TIMEOUT_SECONDS, run)) {
        return 0;
    }
    return ParseHostAnswer(run.output);
}

/*
 * The answers of the __has_ operators: the include search for the two
 * include operators, the host's answers for the others.
 */
#include "directives/ScanningSchedulerHasOperators.h"

#include "base/Divuvazov.h"
#include "base/HostAnswers.h"
#include "directives/ScanningScheduler.h"

bool ScanningSchedulerHasOperators::HasInclude(const std::string& name, bool angleForm, bool includeNext)
{
    return scheduler.HasIncludeFile(name, angleForm, includeNext);
}

std::int64_t ScanningSchedulerHasOperators::HostAnswer(Divuvazov::HasOperatorKind kind, const std::string& name)
{
    return scheduler.GetHostAnswers().HasOperatorValue(
        Divuvazov::HasOperatorName(kind), name, Divuvazov::CheckCppSrcFileName(scheduler.GetPreConfig().GetSrcFileName()));
}

/*
 * The answers of the __has_ operators: the include search for the two
 * include operators, the host's answers for the others.
 */
#include "directives/ScanningSchedulerHasOperators.h"

#include <set>

#include "base/Divuvazov.h"
#include "directives/ScanningScheduler.h"
#include "macro/HasOperatorNameScan.h"

bool ScanningSchedulerHasOperators::HasInclude(const std::string& name, bool angleForm, bool includeNext)
{
    return scheduler.HasIncludeFile(name, angleForm, includeNext);
}

std::int64_t ScanningSchedulerHasOperators::HostAnswer(Divuvazov::HasOperatorKind kind, const std::string& name)
{
    return scheduler.GetHostAnswers().HasOperatorValue(
        Divuvazov::HasOperatorName(kind), name,
        Divuvazov::CheckCppSrcFileName(scheduler.GetPreConfig().GetSrcFileName()), this);
}

void ScanningSchedulerHasOperators::Gather(std::vector<Divuvazov::HasOperatorQuery>& queries) const
{
    // A file found under two paths has two records sharing its bytes.
    std::set<const void*> scanned;
    for (const auto& entry : scheduler.GetFileTable().GetFileInputBufferTable()) {
        const FileInputBuffer& file = entry.second;
        const FileInputBuffer::Bytes& bytes = file.OriginBytes();
        if (!file.IsRead() || bytes == nullptr || !scanned.insert(bytes.get()).second) {
            continue;
        }
        Divuvazov::ScanHasOperatorQuestions(bytes->data(), bytes->size(), queries);
    }
}

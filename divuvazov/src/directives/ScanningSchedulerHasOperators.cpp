/*
 * The answers of the __has_ operators: the include search for the two
 * include operators, the host's answers for the others.
 */
#include "directives/ScanningSchedulerHasOperators.h"

#include "base/Divuvazov.h"
#include "directives/ScanningScheduler.h"
#include "input/FileInputBufferLogger.h"
#include "macro/HasOperatorNameScan.h"

void HasOperatorQuestionsSeen::Gather(const FileInputBufferLogger& table,
                                      std::vector<Divuvazov::HasOperatorQuery>& queries)
{
    // Counting up before the loop makes every record's wave older than the current one, so
    // equality below means "already taken in this call". In the first call waves is 1 and a new
    // record's wave is still 0.
    ++waves;
    for (const auto& entry : table.GetFileInputBufferTable()) {
        const FileInputBuffer& file = entry.second;
        const FileInputBuffer::Bytes& bytes = file.OriginBytes();
        // A file skipped here gets no record, so a later wave still scans it once its bytes are
        // there.
        if (!file.IsRead() || bytes == nullptr) {
            continue;
        }
        auto [at, added] = scanned.try_emplace(bytes.get());
        Scanned& record = at->second;
        if (added) {
            record.bytes = bytes;
            Divuvazov::ScanHasOperatorQuestions(bytes->data(), bytes->size(), record.questions);
        } else if (record.wave == waves) {
            // A file found under two paths has two records sharing its bytes.
            continue;
        }
        // Reused records are marked too: one scanned in wave 1 becomes 2 in wave 2, and a second
        // path to the same bytes then adds nothing.
        record.wave = waves;
        queries.insert(queries.end(), record.questions.begin(), record.questions.end());
    }
}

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
    // The reference lets this const method update the run's records and wave count.
    seen.Gather(scheduler.GetFileTable(), queries);
}

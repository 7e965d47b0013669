/*
 * The answers of the __has_ operators in the conditions of one run: the
 * include search of the current file for __has_include and
 * __has_include_next, the host's answers that the run was given for the
 * others (in the source's language). A question that the host must run for
 * takes along the questions found in the bytes of every file the run has
 * read so far, so that one host run answers most of the run's questions.
 * The questions of each file are looked for once in a run: the run keeps
 * them (HasOperatorQuestionsSeen), and each new wave of questions scans
 * only the files read since the last one.
 */
#ifndef DIVUVAZOV_SCANNINGSCHEDULERHASOPERATORS_H
#define DIVUVAZOV_SCANNINGSCHEDULERHASOPERATORS_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/HostAnswers.h"
#include "input/FileInputBuffer.h"
#include "macro/HasOperator.h"

class FileInputBufferLogger;
class ScanningScheduler;

// The questions found in the bytes of the files of one run's file table.
class HasOperatorQuestionsSeen {
public:
    // Appends the questions of every file read, in the table's order (a
    // file's bytes once, under whichever of its records comes first).
    void Gather(const FileInputBufferLogger& table, std::vector<Divuvazov::HasOperatorQuery>& queries);

private:
    struct Scanned {
        FileInputBuffer::Bytes bytes;  // held, so that the key stays this file's
        std::vector<Divuvazov::HasOperatorQuery> questions;
        std::uint64_t wave = 0;  // the last Gather that took them
    };
    std::unordered_map<const void*, Scanned> scanned;
    std::uint64_t waves = 0;
};

class ScanningSchedulerHasOperators final : public Divuvazov::HasOperatorOracle,
                                            public Divuvazov::HasOperatorCandidates {
public:
    ScanningSchedulerHasOperators(ScanningScheduler& scheduler, HasOperatorQuestionsSeen& seen)
        : scheduler(scheduler), seen(seen)
    {
    }

    bool HasInclude(const std::string& name, bool angleForm, bool includeNext) override;
    std::int64_t HostAnswer(Divuvazov::HasOperatorKind kind, const std::string& name) override;
    // The questions in the files read so far.
    void Gather(std::vector<Divuvazov::HasOperatorQuery>& queries) const override;

private:
    ScanningScheduler& scheduler;
    HasOperatorQuestionsSeen& seen;
};

#endif /* DIVUVAZOV_SCANNINGSCHEDULERHASOPERATORS_H */

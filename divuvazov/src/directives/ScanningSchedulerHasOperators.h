/*
 * The answers of the __has_ operators in the conditions of one run: the
 * include search of the current file for __has_include and
 * __has_include_next, the host's answers that the run was given for the
 * others (in the source's language). A question that the host must run for
 * takes along the questions found in the bytes of every file the run has
 * read so far, so that one host run answers most of the run's questions.
 */
#ifndef DIVUVAZOV_SCANNINGSCHEDULERHASOPERATORS_H
#define DIVUVAZOV_SCANNINGSCHEDULERHASOPERATORS_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/HostAnswers.h"
#include "macro/HasOperator.h"

class ScanningScheduler;

class ScanningSchedulerHasOperators final : public Divuvazov::HasOperatorOracle,
                                            public Divuvazov::HasOperatorCandidates {
public:
    explicit ScanningSchedulerHasOperators(ScanningScheduler& scheduler) : scheduler(scheduler) {}

    bool HasInclude(const std::string& name, bool angleForm, bool includeNext) override;
    std::int64_t HostAnswer(Divuvazov::HasOperatorKind kind, const std::string& name) override;
    // The questions in the files read so far.
    void Gather(std::vector<Divuvazov::HasOperatorQuery>& queries) const override;

private:
    ScanningScheduler& scheduler;
};

#endif /* DIVUVAZOV_SCANNINGSCHEDULERHASOPERATORS_H */

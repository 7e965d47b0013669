/*
 * The answers of the __has_ operators in the conditions of one run: the
 * include search of the current file for __has_include and
 * __has_include_next, the host's answers that the run was given for the
 * others (in the source's language).
 */
#ifndef DIVUVAZOV_SCANNINGSCHEDULERHASOPERATORS_H
#define DIVUVAZOV_SCANNINGSCHEDULERHASOPERATORS_H

#include <cstdint>
#include <string>

#include "macro/HasOperator.h"

class ScanningScheduler;

class ScanningSchedulerHasOperators final : public Divuvazov::HasOperatorOracle {
public:
    explicit ScanningSchedulerHasOperators(ScanningScheduler& scheduler) : scheduler(scheduler) {}

    bool HasInclude(const std::string& name, bool angleForm, bool includeNext) override;
    std::int64_t HostAnswer(Divuvazov::HasOperatorKind kind, const std::string& name) override;

private:
    ScanningScheduler& scheduler;
};

#endif /* DIVUVAZOV_SCANNINGSCHEDULERHASOPERATORS_H */

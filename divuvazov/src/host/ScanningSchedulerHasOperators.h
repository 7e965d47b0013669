/*
 * The answers of the __has_ operators in the conditions of one run: the
 * include search of the current file for __has_include and
 * __has_include_next, the host compiler for the others (in the source's
 * language, each name asked once per process and kept, HostQueryCache).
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

    // The command that asks the host for the value of the operator of kind
    // for name, in C or C++; empty for a name that is no identifier (or two
    // joined by "::"), which is never put into a command.
    static std::string HostQuery(Divuvazov::HasOperatorKind kind, const std::string& name, bool isCpp);
    // The value in the host's output: its first number, 0 when none.
    static std::int64_t ParseHostAnswer(const std::string& output);

private:
    ScanningScheduler& scheduler;
};

#endif /* DIVUVAZOV_SCANNINGSCHEDULERHASOPERATORS_H */

/*
 * The host compiler's answers that a run needs, as an interface: its
 * default include folders in C and C++, its predefined macros in the
 * source's language, its target names and the values of the __has_
 * operators. The lower stages (the settings, the scheduler) ask through it
 * and never run the compiler themselves; the host stage implements it
 * (HostCompilerAnswers) and the entries of a run (the C interface's
 * subject, the command line) hand it to the scheduler and the settings.
 */
#ifndef DIVUVAZOV_HOSTANSWERS_H
#define DIVUVAZOV_HOSTANSWERS_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/DivuvazovConfigShell.h"

namespace Divuvazov {

// One listing of the host compiler: its output, and whether the command
// could be started at all.
struct HostListing {
    ShellCommandResult run;
    bool started = false;
};

// One question for the host: the value of the __has_ operator op
// ("__has_builtin") for name.
struct HasOperatorQuery {
    const char* op = nullptr;
    std::string name;
};

// The other questions that a run may put later (the names that its files
// read so far hand to the __has_ operators), gathered only when the host
// must be run anyway, so that it can answer them at the same time.
class HasOperatorCandidates {
public:
    virtual ~HasOperatorCandidates() = default;
    virtual void Gather(std::vector<HasOperatorQuery>& queries) const = 0;
};

class HostAnswers {
public:
    virtual ~HostAnswers() = default;

    // The listings of the default include folders in C and in C++.
    virtual void IncludeFolders(HostListing& c, HostListing& cpp) = 0;
    // The listing of the predefined macros in C, or in C++ for isCpp.
    virtual void PredefinedMacros(bool isCpp, HostListing& listing) = 0;
    // The listings at the start of a run, asked at the same time: the
    // include folders, the predefined macros and the compiler's target
    // names (one a line: its machine and its multiarch triplet).
    virtual void RunListings(bool isCpp, HostListing& c, HostListing& cpp, HostListing& predefined,
                             HostListing& targets) = 0;
    // The value of the __has_ operator op ("__has_builtin") for name in C or
    // C++: 0 when the host gives none or the name cannot be asked. When the
    // host must be run for it, it may answer the candidates (when given) in
    // the same run and keep those answers; every value is the one that the
    // question alone would get.
    virtual std::int64_t HasOperatorValue(const char* op, const std::string& name, bool isCpp,
                                          const HasOperatorCandidates* candidates) = 0;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_HOSTANSWERS_H */

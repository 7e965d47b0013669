/*
 * The host compiler's answers that a run needs, as an interface: its
 * default include folders in C and C++, its predefined macros in the
 * source's language and the values of the __has_ operators. The lower
 * stages (the settings, the scheduler) ask through it and never run the
 * compiler themselves; the host stage implements it (HostCompilerAnswers)
 * and the entries of a run (the C interface's subject, the command line)
 * hand it to the scheduler and the settings.
 */
#ifndef DIVUVAZOV_HOSTANSWERS_H
#define DIVUVAZOV_HOSTANSWERS_H

#include <cstdint>
#include <string>

#include "base/DivuvazovConfigShell.h"

namespace Divuvazov {

// One listing of the host compiler: its output, and whether the command
// could be started at all.
struct HostListing {
    ShellCommandResult run;
    bool started = false;
};

class HostAnswers {
public:
    virtual ~HostAnswers() = default;

    // The listings of the default include folders in C and in C++.
    virtual void IncludeFolders(HostListing& c, HostListing& cpp) = 0;
    // The listing of the predefined macros in C, or in C++ for isCpp.
    virtual void PredefinedMacros(bool isCpp, HostListing& listing) = 0;
    // The three listings at the start of a run, asked at the same time.
    virtual void RunListings(bool isCpp, HostListing& c, HostListing& cpp, HostListing& predefined) = 0;
    // The value of the __has_ operator op ("__has_builtin") for name in C or
    // C++: 0 when the host gives none or the name cannot be asked.
    virtual std::int64_t HasOperatorValue(const char* op, const std::string& name, bool isCpp) = 0;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_HOSTANSWERS_H */

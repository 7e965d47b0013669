/*
 * The host's answers from the "gcc" found on PATH: the commands that ask
 * it for its include folders, its predefined macros and the values of the
 * __has_ operators, each run through HostQueryCache so that a process pays
 * for an answer once. A __has_ question that must run the host takes the
 * run's other candidate questions along (HasOperatorBatch).
 */
#ifndef DIVUVAZOV_HOSTCOMPILERANSWERS_H
#define DIVUVAZOV_HOSTCOMPILERANSWERS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/HostAnswers.h"
#include "macro/HasOperator.h"

namespace Divuvazov {

class HostCompilerAnswers final : public HostAnswers {
public:
    // The host compiler's listings of its default include folders.
    static const char* const C_INCLUDE_QUERY;
    static const char* const CPP_INCLUDE_QUERY;
    // Its listing of its predefined macros: in C mode, or in C++ mode for a
    // C++ source.
    static const char* const PREDEFINED_QUERY;
    static const char* const CXX_PREDEFINED_QUERY;
    static const char* PredefinedQuery(bool isCpp);
    // Its target names: the machine it builds for and the multiarch
    // triplet of that machine's folders (none on a host without them).
    static const char* const TARGET_QUERY;

    // The command that asks the host for the value of the operator of kind
    // for name, in C or C++; empty for a name that is no identifier (or two
    // joined by "::"), which is never put into a command, and for the
    // include operators, which the include search answers.
    static std::string HostQuery(HasOperatorKind kind, const std::string& name, bool isCpp);
    // The host input line of that question ("__has_builtin(name)"), empty
    // when it cannot be asked.
    static std::string HostLine(HasOperatorKind kind, const std::string& name);
    // The command that has the host preprocess the lines (each checked by
    // HostLine) in C or C++.
    static std::string HostInputCommand(const std::vector<std::string>& lines, bool isCpp);
    // The value in the host's output: its first number, 0 when none.
    static std::int64_t ParseHostAnswer(const std::string& output);

    void IncludeFolders(HostListing& c, HostListing& cpp) override;
    void PredefinedMacros(bool isCpp, HostListing& listing) override;
    void RunListings(bool isCpp, HostListing& c, HostListing& cpp, HostListing& predefined,
                     HostListing& targets) override;
    // A question not answered yet is asked together with the candidates not
    // answered yet (at most MAX_CANDIDATES questions in all), in batches
    // (HasOperatorBatch); every answer is kept.
    std::int64_t HasOperatorValue(const char* op, const std::string& name, bool isCpp,
                                  const HasOperatorCandidates* candidates) override;
    static constexpr std::size_t MAX_CANDIDATES = 1024;

private:
    static void AnswerWithCandidates(const HasOperatorQuery& asked, bool isCpp,
                                     const HasOperatorCandidates& candidates);
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_HOSTCOMPILERANSWERS_H */

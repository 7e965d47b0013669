/*
 * Many __has_ questions answered by one run of the host compiler.
 *
 * Asking the host for one value costs a shell, the compiler driver and its
 * preprocessor; a run of real headers asks for a score of names. A batch
 * puts every question on a line of its own into one host input
 * ("__has_attribute(__nonnull__)", one per line) and reads the value of
 * question i from line i of the output. The lines are evaluated alike and
 * define nothing, so when the host preprocesses the batch without a fault
 * (it exits with 0 and gives one line per question) line i is what the
 * question alone would give: that output is kept as the answer of the
 * question's own command (HostCompilerAnswers::HostQuery). A batch that the
 * host rejects (one of its names is a macro of the host's, say) is split in
 * two halves, asked again, down to single questions that run their own
 * command, so that every kept answer is exactly the one-question answer. A
 * batch that timed out, could not be started or was cut is dropped: its
 * questions are asked alone when a run needs them.
 */
#ifndef DIVUVAZOV_HASOPERATORBATCH_H
#define DIVUVAZOV_HASOPERATORBATCH_H

#include <cstddef>
#include <string>
#include <vector>

#include "base/DivuvazovConfigShell.h"
#include "base/HostAnswers.h"

namespace Divuvazov {

class HasOperatorBatch {
public:
    // The most questions put in one host input.
    static constexpr std::size_t MAX_QUESTIONS = 256;

    // The command that asks for every question at once, in C or C++, one
    // output line per question in their order; empty when a question
    // cannot be asked (its operator is no host operator or its name no
    // operand).
    static std::string Command(const std::vector<HasOperatorQuery>& questions, bool isCpp);

    // The output line of each of count questions, when the run answered all
    // of them: it exited with 0 and gave count lines.
    static bool SplitAnswers(const ShellCommandResult& run, std::size_t count, std::vector<std::string>& lines);

    // Asks the host for every question and keeps each answer under the
    // question's own command (HostQueryCache), running batches at the same
    // time and splitting those that fail.
    static void Answer(const std::vector<HasOperatorQuery>& questions, bool isCpp);

    HasOperatorBatch() = delete;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_HASOPERATORBATCH_H */

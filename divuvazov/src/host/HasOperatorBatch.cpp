/*
 * One host run for many __has_ questions, and the splitting of a batch
 * that the host rejects.
 */
#include "host/HasOperatorBatch.h"

#include <sys/wait.h>

#include "host/HostCompilerAnswers.h"
#include "host/HostQueryCache.h"

namespace Divuvazov {

namespace {

using Questions = std::vector<HasOperatorQuery>;

std::string OwnCommand(const HasOperatorQuery& question, bool isCpp)
{
    return HostCompilerAnswers::HostQuery(HasOperatorOf(question.op), question.name, isCpp);
}

}  // namespace

std::string HasOperatorBatch::Command(const Questions& questions, bool isCpp)
{
    std::vector<std::string> lines;
    lines.reserve(questions.size());
    for (const HasOperatorQuery& question : questions) {
        std::string line = HostCompilerAnswers::HostLine(HasOperatorOf(question.op), question.name);
        if (line.empty()) {
            // One question that cannot be asked empties the command of the whole batch, and Answer
            // then drops that group without splitting it.
            return std::string();
        }
        lines.push_back(std::move(line));
    }
    return HostCompilerAnswers::HostInputCommand(lines, isCpp);
}

bool HasOperatorBatch::SplitAnswers(const ShellCommandResult& run, std::size_t count, std::vector<std::string>& lines)
{
    lines.clear();
    // The status is in the form that wait gives, so the exit code means something only after
    // WIFEXITED has held.
    if (run.timedOut || run.truncated || !WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
        return false;
    }
    std::size_t start = 0;
    while (start < run.output.size()) {
        const std::size_t end = run.output.find('\n', start);
        if (end == std::string::npos) {
            return false;  // every line of the host's output ends
        }
        lines.push_back(run.output.substr(start, end - start));
        start = end + 1;
    }
    // Answers are matched to questions by position alone, so one line too many or too few makes
    // the whole output useless. On false, lines may still hold a part of the output and must not
    // be used.
    return lines.size() == count;
}

void HasOperatorBatch::Answer(const Questions& questions, bool isCpp)
{
    // Each turn of the loop below runs all current groups together and gathers the halves of the
    // rejected ones for the next turn. 600 questions start as groups of 256, 256 and 88.
    std::vector<Questions> groups;
    for (std::size_t i = 0; i < questions.size(); i += MAX_QUESTIONS) {
        const std::size_t end = std::min(questions.size(), i + MAX_QUESTIONS);
        groups.emplace_back(questions.begin() + static_cast<std::ptrdiff_t>(i),
                            questions.begin() + static_cast<std::ptrdiff_t>(end));
    }
    while (!groups.empty()) {
        std::vector<std::string> commands;
        for (const Questions& group : groups) {
            // A single question runs its own command, kept as it stands.
            commands.push_back(group.size() == 1 ? OwnCommand(group[0], isCpp) : Command(group, isCpp));
        }
        std::vector<ShellCommandResult> runs;
        const std::vector<bool> started =
            HostQueryCache::Run(commands, SHELL_DEFINE_OUTPUT_CAP, SHELL_TIMEOUT_SECONDS, runs);
        std::vector<Questions> next;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const Questions& group = groups[g];
            // These groups end here: a single question has already run under its own command, and
            // the others gave no verdict on their questions, so splitting them is not tried. The
            // group's started flag is tested before its run is read.
            if (group.size() == 1 || commands[g].empty() || !started[g] || runs[g].timedOut ||
                runs[g].truncated) {
                continue;
            }
            std::vector<std::string> lines;
            if (SplitAnswers(runs[g], group.size(), lines)) {
                for (std::size_t i = 0; i < group.size(); ++i) {
                    ShellCommandResult own;
                    // SplitAnswers cut the line end off; it is put back so that the kept output
                    // equals what the question's own command would print.
                    own.output = lines[i] + "\n";
                    own.status = runs[g].status;
                    HostQueryCache::Keep(OwnCommand(group[i], isCpp), own);
                }
                continue;
            }
            // At least two questions are left here, so neither half is empty and both are smaller
            // than the group, which makes the loop end: 5 splits into 2 and 3, and a full batch of
            // 256 is down to single questions after eight splits.
            const std::size_t half = group.size() / 2;
            next.emplace_back(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(half));
            next.emplace_back(group.begin() + static_cast<std::ptrdiff_t>(half), group.end());
        }
        groups = std::move(next);
    }
}

}  // namespace Divuvazov

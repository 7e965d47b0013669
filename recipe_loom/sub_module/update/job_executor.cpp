/*
 * One sub-line through bash.
 */
#include "update/job_executor.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/child_process.h"
#include "base/file_stat_cache.h"
#include "base/make_exception.h"
#include "base/make_logger.h"
#include "base/write_all.h"
#include "eval/in_place_line.h"
#include "eval/make_context.h"
#include "update/no_op_line.h"
#include "update/process_guard.h"
#include "update/sub_command.h"

namespace recipe_loom {

namespace {

constexpr std::string_view kShellFlags = ".SHELLFLAGS";

std::string shell_option(const Environment& environment)
{
    for (const auto& [name, value] : environment) {
        if (name == kShellFlags && !value.empty()) {
            return value;
        }
    }
    return "-c";
}

// The longest text the kernel passes as one argument of a program.
std::size_t single_argument_limit()
{
    long page = ::sysconf(_SC_PAGESIZE);
    return static_cast<std::size_t>(page > 0 ? page : 4096) * 32 - 1;
}

// A line too long for one argument: bash reads it from a script file of
// its own, sourced by a short line, so that the shell options, the status
// and the environment stay those of the line itself.
class LongLineScript {
public:
    explicit LongLineScript(const std::string& line)
    {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp")
                              + "/recipe_loom-line-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        forget_file_stats();
        int fd = ::mkstemp(name.data());
        if (fd < 0) {
            throw MakeError(std::string("cannot create a script file for a long recipe line: ") + std::strerror(errno));
        }
        path_ = name.data();
        bool written = write_all(fd, line.data(), line.size());
        written = ::close(fd) == 0 && written;
        if (!written) {
            ::unlink(path_.c_str());
            throw MakeError("cannot write the script file of a long recipe line: " + path_);
        }
    }
    ~LongLineScript()
    {
        ::unlink(path_.c_str());
        forget_file_stats();
    }
    LongLineScript(const LongLineScript&) = delete;
    LongLineScript& operator=(const LongLineScript&) = delete;

    std::string source_line() const { return ". '" + path_ + "'"; }

private:
    std::string path_;
};

}  // namespace

JobExecutor::JobExecutor(MakeContext& make_context, const Environment& env_vars)
    : env_vars(env_vars), make_context(make_context), work_dir(make_context.work_dir()),
      make_file_path(make_context.file_search_info.make_file_path.empty()
                         ? make_context.work_dir()
                         : make_context.file_search_info.make_file_path),
      variables(make_context.global_variables())
{
}

void JobExecutor::exec(std::string_view line, const Environment& environment, const std::function<void(int)>& callback)
{
    const RunSettings& settings = make_context.run_settings;
    std::string command(line);
    std::string option = shell_option(environment);
    // bash would end a no-op line, or an or-list that a passed file test
    // ends, with 0 and write nothing: it is answered here, and as it starts
    // no process the guard has nothing to count.
    // A plain line's commands are known before bash starts (plain_line.h).
    std::optional<std::vector<PlainCommand>> plain;
    bool starts_plain = starts_plainly(command, option, environment);
    if (starts_plain) {
        plain = read_plain_line(command);
    }
    bool is_no_op = plain && are_no_op_commands(*plain) && can_start_shell(work_dir);
    if (starts_plain && !plain && !settings.child_starter) {
        std::optional<std::vector<PlainCommand>> or_list = read_plain_or_list(command);
        is_no_op = or_list && is_passed_file_test(*or_list, work_dir) && can_start_shell(work_dir);
    }
    std::optional<InPlaceLine> in_place;
    if (plain && !is_no_op && may_run_in_place && !settings.child_starter && can_start_shell(work_dir)) {
        in_place = InPlaceLine::plan(*plain, environment, work_dir);
    }
    if (!is_no_op && !in_place && !settings.child_starter) {
        check_process_guard(settings.process_limit);
    }
    MAKE_LOG_INFO("Executed command:%s", command.c_str());
    if (in_place) {
        bool done = in_place->run();
        forget_file_stats();
        if (!done) {
            // bash does the line again and says what failed.
            check_process_guard(settings.process_limit);
            in_place.reset();
        }
    }
    if (is_no_op || in_place) {
        make_context.set_shell_status(0);
        callback(0);
        return;
    }
    ChildRequest request;
    std::optional<LongLineScript> script;
    if (command.size() > single_argument_limit()) {
        script.emplace(command);
        MAKE_LOG_INFO("The line is longer than one argument may be; bash reads it from a script file.");
    }
    request.argv = {kBashPath, option, script ? script->source_line() : command};
    request.environment = environment;
    request.work_dir = work_dir;
    request.timeout = settings.recipe_timeout;
    request.stdout_mode = ChildOutput::drop;
    // The line may start a sub-make that logs: the lines so far go first.
    make_log_flush();
    ChildResult result = start_child(settings, request);
    if (result.timed_out) {
        MAKE_LOG_ERROR("Command:%s execution timeout", command.c_str());
        throw MakeError("command: " + command + " execution timeout");
    }
    if (!result.started) {
        result.standard_error = std::string(kBashPath) + ": " + std::strerror(result.start_error);
    }
    if (!result.standard_error.empty()) {
        MAKE_LOG_INFO("Error message: %s.", result.standard_error.c_str());
    }
    make_context.set_shell_status(result.exit_status);
    callback(is_only_whitelisted_commands(line) ? 0 : result.exit_status);
}

}  // namespace recipe_loom

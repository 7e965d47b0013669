/*
 * One run of recipe_loom: the passes with their restarts, the reading
 * steps of a pass, the makefile updates and the goal updates.
 */
#include "entry/make_updater.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/constant.h"
#include "base/file_stat_cache.h"
#include "base/make_logger.h"
#include "base/path_text.h"
#include "base/text.h"
#include "entry/make_flags.h"
#include "eval/default_variable.h"
#include "eval/expand.h"
#include "eval/recipe_loom.h"
#include "eval/variable_parser.h"
#include "eval/vpath_directive.h"
#include "export/makefile_targets_dict.h"
#include "read/words.h"
#include "rules/second_expansion.h"

namespace recipe_loom {

namespace {

// Tried in this order, and the first that exists wins: a folder with both GNUmakefile and Makefile
// is read through GNUmakefile.
constexpr std::array<std::string_view, 3> kDefaultMakefiles = {"GNUmakefile", "makefile", "Makefile"};

// Fails with the system's reason instead of returning an empty path, since the work folder and the
// JSON folder are both made absolute against this result.
std::string current_folder()
{
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) {
        throw MakeError(std::string("cannot read the current folder: ") + std::strerror(errno));
    }
    return buffer;
}

// A decimal integer, or none.
std::optional<long> parse_level(std::string_view text)
{
    text = trim(text);
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be the number: " 3 " gives 3, while "3x" stops before the end
    // and "" has no digits, so both give none. A number too large for long gives none as well.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// The options are copied into cmd_options_ first and only then moved into original_options_.
// Members are initialised in the order of their declaration, so cmd_options_ has to stay declared
// before original_options_, or it would copy an emptied set.
MakeUpdater::MakeUpdater(MakeOptions options, std::vector<std::string> arguments, std::vector<std::string> environment,
                         TargetUpdateFn update_target)
    : cmd_options_(options),
      original_options_(std::move(options)),
      cmd_arguments_(std::move(arguments)),
      environment_(std::move(environment)),
      update_target_(std::move(update_target))
{
}

// Repeats run_pass until a pass ends without a changed makefile, counting the restarts in between.
// The count lives in update_context_, outside the make context that each pass builds anew, so the
// next pass can define MAKE_RESTARTS from it and the limit can be checked.
void MakeUpdater::start()
{
    // The run's file tests are kept until the run changes the tree.
    FileStatScope file_stats;
    // Whatever ends the run early, the dry run's files are removed and the JSON is attempted
    // before the same exception goes on to the caller. The normal end restores the tree after the
    // loop instead.
    try {
        while (run_pass()) {
            ++update_context_.restart_count;
        }
    } catch (...) {
        finish_failed_run();
        throw;
    }
    dry_run_trail_->restore();
}

// Runs while another exception is on its way out, so an ordinary failure in here is only logged
// and does not replace the one that ended the run.
void MakeUpdater::finish_failed_run() noexcept
{
    try {
        dry_run_trail_->restore();
        // A run can fail before its first context exists, for example when no makefile is found,
        // and context() must not be used then. A set json_file_ means the JSON was already
        // written, so it is not written twice.
        if (update_context_.cur_make_context && context().make_config.is_dump_json && !json_file_) {
            dump_targets_in_one_makefile_in_main();
        }
    } catch (const std::exception& error) {
        MAKE_LOG_WARNING("The JSON of the failed run was not written:%s", error.what());
    }
}

// Settles work_dir_ as an absolute path without changing the process's folder. The makefile
// search, the include folders and CURDIR all build on it, so it comes first in a pass.
void MakeUpdater::init_work_dir()
{
    if (!original_options_.work_dir) {
        work_dir_ = current_folder();
        return;
    }
    work_dir_ = absolute_path(current_folder(), *original_options_.work_dir);
    struct stat info {};
    // lstat looks at the last part of the path itself, so only a work folder that is a symbolic
    // link is replaced by its real path. If that path cannot be resolved, the unresolved one
    // stays.
    if (::lstat(work_dir_.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(work_dir_.c_str(), resolved) != nullptr) {
            work_dir_ = resolved;
        }
    }
}

// Only the first name given is used. The result is the name as it was written, not joined to the
// work folder; run_pass does the joining when it reads the file.
std::optional<std::string> MakeUpdater::get_makefile(const std::vector<std::string>& makefiles,
                                                     const std::string& work_dir)
{
    if (!makefiles.empty()) {
        // The makefile named by -f is read or the run fails: a missing
        // one, or one that belongs to another user than the one the
        // program runs as, is never replaced by a default makefile.
        const std::string& name = makefiles.front();
        std::string candidate = join_path(work_dir, name);
        struct stat info {};
        if (::stat(candidate.c_str(), &info) != 0) {
            // errno is saved at once because the logging call may change it before the exception
            // text is built.
            int error = errno;
            MAKE_LOG_ERROR("Makefile %s cannot be read: %s", candidate.c_str(), std::strerror(error));
            throw MakeScanException(name + ": " + std::strerror(error));
        }
        // stat follows symbolic links, so the owner compared here is that of the file linked to,
        // not of the link.
        if (info.st_uid != ::getuid()) {
            MAKE_LOG_ERROR("Makefile %s belongs to user %u, not to the user the program runs as (%u)",
                           candidate.c_str(), static_cast<unsigned>(info.st_uid), static_cast<unsigned>(::getuid()));
            throw MakeScanException(name + ": the makefile belongs to another user than the one the program runs as");
        }
        return name;
    }
    for (std::string_view name : kDefaultMakefiles) {
        if (path_exists(work_dir, name)) {
            return std::string(name);
        }
    }
    return std::nullopt;
}

// The folders of the options come before the standard ones, and that order is the search order
// later. Relative entries are tested against the work folder but kept as written, so "." stands
// for the work folder.
std::vector<std::string> MakeUpdater::get_include_dirs() const
{
    std::vector<std::string> candidates = original_options_.include_dirs;
    for (const char* dir : {"/usr/gnu/include", "/usr/local/include", "/usr/include", "."}) {
        candidates.emplace_back(dir);
    }
    std::vector<std::string> kept;
    for (const std::string& dir : candidates) {
        if (is_folder(work_dir_, dir)) {
            kept.push_back(dir);
        } else {
            MAKE_LOG_WARNING("Include directory %s not exist, ignored", dir.c_str());
        }
    }
    std::string listed = join_words(kept, " ");
    MAKE_LOG_INFO("Include dirs:%s", listed.c_str());
    return kept;
}

// A level that came with the environment is raised by one, so a parent's "1" becomes "2" here;
// without one this run is the top level and gets "0". It has to run after the environment was
// taken in, and set_exit_code later picks the form of a failure by this value.
void MakeUpdater::proc_make_level(MakeContext& context)
{
    VariableList& global = context.global_variables();
    if (Variable* level = global.own_var(kMakeLevel)) {
        std::optional<long> value = parse_level(level->value());
        if (!value) {
            throw MakeError("MAKELEVEL holds no decimal integer: '" + level->value() + "'");
        }
        // INT_MAX itself is refused because the raised level must still fit an int: the JSON dump
        // narrows it to one.
        if (*value < 0 || *value >= INT_MAX) {
            throw MakeError("MAKELEVEL is out of range: '" + level->value() + "'");
        }
        level->set_value(std::to_string(*value + 1));
        level->org_value = level->value();
        return;
    }
    auto level = std::make_shared<Variable>(std::string(kMakeLevel), "0", true, Origin::environment);
    level->org_value = "0";
    global.add_var(std::move(level));
}

// Fills the global variables of a new context in a fixed order: the environment, then MAKEFLAGS,
// then the command line, then the variables derived from them. The option fields read further down
// are therefore the merged ones, not just those the program was started with.
void MakeUpdater::prepare_global_variables(MakeContext& context)
{
    VariableList& global = context.global_variables();
    for (const std::string& entry : environment_) {
        std::size_t equals = entry.find('=');
        // An entry without "=" or with nothing before it, such as "=x", names no variable and is
        // passed over.
        if (equals == std::string::npos || equals == 0) {
            continue;
        }
        std::string name = entry.substr(0, equals);
        if (name == kOwnFlags) {
            // The own options a parent run handed on: options, no variable.
            parse_own_flags(cmd_options_, std::string_view(entry).substr(equals + 1));
            continue;
        }
        // The caller's own shell is not taken over: SHELL becomes /bin/bash whatever the
        // environment says, and the block after the loop adds the same value when the environment
        // has no SHELL.
        std::string value = name == kShell ? std::string("/bin/bash") : entry.substr(equals + 1);
        auto variable = std::make_shared<Variable>(std::move(name), std::move(value), true, Origin::environment);
        variable->org_value = variable->value();
        global.add_var(std::move(variable));
    }
    if (global.own_var(kShell) == nullptr) {
        auto shell = std::make_shared<Variable>(std::string(kShell), "/bin/bash", true, Origin::environment);
        shell->org_value = shell->value();
        global.add_var(std::move(shell));
    }
    parse_make_flags(context, cmd_options_);
    // A restart comes through here again with the same arguments, so the goals gathered by the
    // pass before are dropped first.
    commandline_targets_.clear();
    get_variables_from_commandline(context, cmd_arguments_, &commandline_targets_);
    if (!commandline_targets_.empty()) {
        define_run_variable(context, "MAKECMDGOALS", join_words(commandline_targets_, " "), false, Origin::file);
    }
    if (program_folder_.empty()) {
        DefaultVariable::add_make_var(global, cmd_options_.log_level, cmd_options_.log_dir);
    } else {
        DefaultVariable::add_make_var(global, cmd_options_.log_level, cmd_options_.log_dir, program_folder_);
    }
    // Read only after parse_make_flags, so that an override option arriving through MAKEFLAGS
    // counts too.
    context.variables_info.is_environment_var_override = cmd_options_.env_override;
    proc_make_level(context);
    define_make_override(context);
    define_evals_var(context, cmd_options_);
}

// Copies the options that the evaluation and the updates consult into the context. It is called
// twice in a pass, since the makefiles just read may have changed MAKEFLAGS and with it these
// options.
void MakeUpdater::proc_command_options(MakeContext& context)
{
    MakeConfig& config = context.make_config;
    config.no_builtin_vars = cmd_options_.disable_builtin_variable;
    config.no_builtin_rules = cmd_options_.disable_builtin_rules;
    config.is_just_print = cmd_options_.just_print;
    config.is_check_symbol_link = cmd_options_.symlink_times;
    config.is_always_make = cmd_options_.always_make;
    config.is_dump_json = cmd_options_.dump_json;
    config.is_keep_going = cmd_options_.keep_going;
}

// Builds the context of one pass from nothing, so no variable or rule of the pass before survives
// a restart. work_dir_ and make_file_name_ must be settled already.
void MakeUpdater::init_make_context()
{
    auto context = std::make_unique<MakeContext>(get_include_dirs());
    context->file_search_info.work_dir = work_dir_;
    context->file_search_info.make_file_path = std::string(folder_part(make_file_name_));
    prepare_global_variables(*context);
    proc_command_options(*context);
    // The first pass leaves MAKE_RESTARTS undefined; the second sees "1", the third "2". It is
    // marked not to be exported, so a sub-make does not take it for its own count.
    if (update_context_.restart_count > 0) {
        define_run_variable(*context, "MAKE_RESTARTS", std::to_string(update_context_.restart_count), false,
                            Origin::environment, ExportMark::no_export);
    }
    define_run_variable(*context, "CURDIR", work_dir_, false, Origin::file);
    if (installer_) {
        installer_(*context);
    }
    DefaultVariable::add_builtins_before_parse(*context);
    // Handed over last, when the context is complete. If a step above throws, cur_make_context
    // still holds the previous pass's context, or null in the first pass, which finish_failed_run
    // tests for.
    update_context_.cur_make_context = std::move(context);
}

// Each name in MAKEFILES is looked for in the include folders in their order, and the first
// regular file found is read. A name found nowhere is skipped without an error.
void MakeUpdater::env_makefiles_parse(MakeContext& context)
{
    Variable* makefiles = context.global_variables().get_var(kMakefiles);
    if (makefiles == nullptr || makefiles->value().empty()) {
        return;
    }
    for (std::string_view name : split_white(makefiles->value())) {
        for (const std::string& dir : context.file_search_info.include_dirs) {
            std::string path = join_path(absolute_path(work_dir_, dir), name);
            if (is_regular_file("", path)) {
                read_makefile(context, path, std::string(name), true, true);
                break;
            }
        }
    }
}

// Each text is expanded as a whole before it is read as makefile lines, so a reference meant to
// survive into the definition needs a doubled dollar sign.
void MakeUpdater::eval_command_line(MakeContext& context)
{
    for (const std::string& text : cmd_options_.eval_string) {
        MAKE_LOG_INFO("Eval_string is %s", text.c_str());
        read_eval_text(context, expand(text, context.global_variables(), context));
    }
}

// The order carries the meaning: settle folder and makefile, build the context, read, take the
// options again, update the makefiles, decide on a restart, and only then touch the goals. A pass
// that returns true has updated no goal, so goals are built only from makefiles that did not
// change.
bool MakeUpdater::run_pass()
{
    // The pass merges MAKEFLAGS into cmd_options_, so each one starts from the untouched options
    // again; otherwise settings found by an earlier pass would pile up. The kept failure is
    // dropped for the same reason.
    cmd_options_ = original_options_;
    kept_failure_ = 0;
    init_work_dir();
    std::optional<std::string> makefile = get_makefile(original_options_.makefiles, work_dir_);
    if (!makefile) {
        throw MakeFileNotFound("Cannot find a Makefile in current directory " + work_dir_);
    }
    make_file_name_ = normalize_path(*makefile);
    init_make_context();
    MakeContext& context = *update_context_.cur_make_context;

    // Defined before any makefile is read, so the makefiles can refer to the flags; they are
    // defined again below once reading may have changed them.
    define_make_flags(context, cmd_options_, false, false);
    env_makefiles_parse(context);
    eval_command_line(context);
    read_makefile(context, join_path(work_dir_, make_file_name_), make_file_name_);
    for (std::string_view name : {kShell, kShellFlags}) {
        if (Variable* variable = context.global_variables().get_var(name)) {
            variable->need_export = ExportMark::do_export;
        }
    }
    parse_general_vpath(context);
    // A makefile may have assigned MAKEFLAGS itself, so the options, the context's settings and
    // the flag variables are brought into line once more before anything is updated.
    parse_make_flags(context, cmd_options_);
    proc_command_options(context);
    define_make_flags(context, cmd_options_, true, true);
    DefaultVariable::add_builtins_after_parse(context);

    // The makefiles, newest first, each brought up to date.
    update_context_.makefile_target_list = context.target_info.makefile_target_list;
    context.target_info.is_updating_makefiles = true;
    update_makefiles();
    context.target_info.is_updating_makefiles = false;

    MAKE_LOG_INFO("Start to check whether the make process needs to be restarted.");
    for (const auto& target : context.target_info.makefile_target_list) {
        if (target && target->target_context.is_updated && target->target_context.is_changed) {
            MAKE_LOG_INFO("Restart make for %s changed", target->name.c_str());
            // Checked only when another restart is due: the counts 0 to 31 allow one, so a run has
            // at most 33 passes, and the last of them fails if a makefile changed yet again.
            if (update_context_.restart_count >= kMaxRestarts) {
                throw MakeError("makefile " + target->name + " changed again after "
                                + std::to_string(kMaxRestarts) + " restarts; it is remade on every read");
            }
            return true;
        }
    }

    define_make_flags(context, cmd_options_, true, false);
    // Left until the restart is ruled out, so a context about to be thrown away is not expanded.
    second_expand(context);
    update_targets();
    return false;
}

// Empties the work list, which is a copy: the context keeps its own list, and run_pass goes
// through that one afterwards to look for changed makefiles.
void MakeUpdater::update_makefiles()
{
    while (!update_context_.makefile_target_list.empty()) {
        std::shared_ptr<Target> target = update_context_.makefile_target_list.front();
        update_context_.makefile_target_list.pop_front();
        if (!target) {
            continue;
        }
        // Taken before the update, which may note a new cause; if the makefile turns out to be
        // ignorable, this one is put back, so a later failure is not reported with the wrong
        // reason.
        cause_before_makefile_ = context().failure_cause;
        proc_one_makefile_update_done(update_target_(context(), target, *dry_run_trail_), target);
    }
}

void MakeUpdater::proc_one_makefile_update_done(int result, const std::shared_ptr<Target>& target)
{
    if (result != 0) {
        if (target->target_cfg.is_ignorable) {
            MAKE_LOG_INFO("Failed to update makefile:%s, ignored", target->name.c_str());
            // Nor is it the run's failure.
            context().failure_cause = cause_before_makefile_;
        } else {
            MAKE_LOG_ERROR("Failed to update makefile:%s", target->name.c_str());
            // Returns only under -k; otherwise this throws and the remaining makefiles are not
            // tried.
            keep_going_or_exit(result);
        }
    } else {
        MAKE_LOG_INFO("Update done: %s", target->name.c_str());
    }
}

// An undefined .DEFAULT_GOAL and one that expands to nothing both give an empty list, which
// update_targets reports as "No targets."; two or more words are an error, as only one default
// goal is allowed.
std::vector<std::string> MakeUpdater::get_default_goal(MakeContext& context)
{
    VariableList& global = context.global_variables();
    if (global.get_var(kDefaultGoal) == nullptr) {
        return {};
    }
    std::vector<std::string> words = parse_all_words(expand_var_with_name(kDefaultGoal, global, context));
    if (words.size() > 1) {
        MAKE_LOG_WARNING(".DEFAULT_GOAL contains more than one target.");
        throw MakeScanException(".DEFAULT_GOAL contains more than one target.");
    }
    return words;
}

// Goals from the command line replace the default goal altogether. They are updated in the order
// given, with the index in update_context_ showing which one is in work.
void MakeUpdater::update_targets()
{
    MakeContext& context = this->context();
    std::vector<std::string> goals = commandline_targets_;
    if (goals.empty()) {
        goals = get_default_goal(context);
    }
    if (goals.empty()) {
        MAKE_LOG_WARNING("No targets.");
        throw TargetNotFound("No targets.");
    }
    update_context_.target_names_to_update = std::move(goals);
    const auto& names = update_context_.target_names_to_update;
    for (update_context_.cur_target_index = 0; update_context_.cur_target_index < names.size();
         ++update_context_.cur_target_index) {
        const std::string& name = names[update_context_.cur_target_index];
        // A goal that the makefiles never mention has no target yet, so it is entered here to give
        // the update function something to work on.
        if (context.target_info.get_target(name) == nullptr) {
            context.add_prerequisite_to_target_list(name);
        }
        std::shared_ptr<Target> target = context.target_info.get_target_shared(name);
        if (!target) {
            throw MakeError("cannot enter the goal '" + name + "'");
        }
        proc_one_target_update_done(update_target_(context, target, *dry_run_trail_), name);
    }
    // Reached with a failure only under -k, after every goal had its turn. set_exit_code throws,
    // so the JSON is then written by finish_failed_run and not by the step below.
    if (kept_failure_ != 0) {
        set_exit_code(kept_failure_);
    }
    if (update_context_.cur_target_index >= update_context_.target_names_to_update.size()) {
        proc_all_target_update_done();
    }
}

void MakeUpdater::proc_one_target_update_done(int result, const std::string& name)
{
    if (result != 0) {
        MAKE_LOG_WARNING("Update failed %s", name.c_str());
        keep_going_or_exit(result);
    } else {
        MAKE_LOG_INFO("Update done:%s", name.c_str());
    }
}

void MakeUpdater::proc_all_target_update_done()
{
    MAKE_LOG_INFO("Update done");
    if (context().make_config.is_dump_json) {
        dump_targets_in_one_makefile_in_main();
    }
}

// Needs a source folder and a JSON folder and uses the first of each. A relative JSON folder
// counts from the process's current folder, not from the work folder.
void MakeUpdater::dump_targets_in_one_makefile_in_main()
{
    MakeContext& context = this->context();
    if (cmd_options_.source_dir.empty()) {
        MAKE_LOG_WARNING("Source directory is empty");
        throw MakeError("source directory is empty");
    }
    if (cmd_options_.dump_json_dir.empty()) {
        MAKE_LOG_WARNING("dump json directory is empty");
        throw MakeError("dump json directory is empty");
    }
    long level = 0;
    if (Variable* variable = context.global_variables().get_var(kMakeLevel)) {
        level = parse_level(variable->value()).value_or(0);
    }
    MakefileTargetsDict dict(context, absolute_path(current_folder(), cmd_options_.dump_json_dir.front()),
                             cmd_options_.source_dir.front(), static_cast<int>(level));
    // Set only once the writing has succeeded, which is what tells finish_failed_run that nothing
    // is left to write.
    json_file_ = dict.dump_targets_in_one_makefile();
}

void MakeUpdater::keep_going_or_exit(int code)
{
    if (!context().make_config.is_keep_going) {
        set_exit_code(code);
    }
    // The first failure wins: statuses 2 and then 1 end the run with 2. Zero means no failure so
    // far, so callers pass only results that are not zero.
    if (kept_failure_ == 0) {
        kept_failure_ = code;
    }
}

// Never returns. At level 0 the status goes only to the log and the exception carries the cause;
// in a sub-make the exception carries the status itself. A level that is missing or unreadable
// counts as 0.
void MakeUpdater::set_exit_code(int code)
{
    MAKE_LOG_INFO("Exit with:%d", code);
    long level = 0;
    if (Variable* variable = context().global_variables().get_var(kMakeLevel)) {
        level = parse_level(variable->value()).value_or(0);
    }
    // The outcome names the failure's cause in make's words; a sub-make
    // writes it on standard error, as make does, for its parent's log.
    const std::string& cause = context().failure_cause;
    if (level == 0) {
        MAKE_LOG_WARNING("Error return");
        throw MakeError(cause.empty() ? std::string("err_return") : cause);
    }
    if (!cause.empty()) {
        // At level 1 this gives, for example, "recipe_loom[1]: *** [Makefile:4: bad] Error 3".
        // Without a noted cause nothing is printed and only the status tells of the failure.
        std::fprintf(stderr, "recipe_loom[%ld]: %s\n", level, cause.c_str());
    }
    throw SubMakeExit(code);
}

}  // namespace recipe_loom

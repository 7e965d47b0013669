/*
 * MakeUpdater: one invocation of recipe_loom from start to end. It settles
 * the work folder and the makefile, builds the make context with the
 * variables of the environment, MAKEFLAGS and the command line, reads the
 * MAKEFILES makefiles, the --eval texts and the makefile, brings every
 * makefile up to date (and starts the whole pass again when one changed),
 * then updates the goals and has the JSON of the makefile written.
 *
 * A run that would restart more than kMaxRestarts times fails: a makefile
 * that changes every time it is remade would otherwise loop for ever.
 *
 * The run never changes the process's current folder. A failed update ends
 * the run through set_exit_code: at make level 0 with a failure whose text
 * is the cause in make's words ("*** [Makefile:4: bad] Error 3"; "err_return"
 * when none was noted), in a sub-make with SubMakeExit, whose status the
 * entry exits with, the cause written on standard error; under -k the run first goes on with the other makefiles and goals,
 * as make does, and ends so afterwards. A failed run still writes the JSON of its makefile (--dump-json).
 * At the end of every run, failed or not, the files and folders that the
 * dry run's own discovery commands made are removed again
 * (update/dry_run_trail.h). From start to end the run keeps what it has
 * learnt of the files (base/file_stat_cache.h), forgotten whenever it may
 * have changed the tree.
 */
#ifndef RECIPE_LOOM_ENTRY_MAKE_UPDATER_H
#define RECIPE_LOOM_ENTRY_MAKE_UPDATER_H

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/make_exception.h"
#include "entry/make_options.h"
#include "entry/update_context.h"
#include "update/dry_run_trail.h"
#include "update/update_loop.h"

namespace recipe_loom {

inline constexpr int kMaxRestarts = 32;

// A failed update in a sub-make: the process ends with this status and
// prints nothing.
class SubMakeExit : public MakeError {
public:
    explicit SubMakeExit(int status) : MakeError("exit status " + std::to_string(status)), status(status) {}
    int status;
};

class MakeUpdater {
public:
    // environment: "NAME=value" texts, as the process's environ holds them;
    // update_target: how a top-level target is brought up to date.
    MakeUpdater(MakeOptions options, std::vector<std::string> arguments, std::vector<std::string> environment,
                TargetUpdateFn update_target);

    // One complete run; throws on failure.
    void start();

    // The folder MAKE names the program in (default: this executable's).
    void set_program_folder(std::string folder) { program_folder_ = std::move(folder); }
    // Called on every new make context before the built-ins are read: the
    // entry installs the built-in functions and the run settings there.
    void set_context_setup(std::function<void(MakeContext&)> setup) { installer_ = std::move(setup); }

    // The current pass's context (after start, the last one).
    MakeContext& context() { return *update_context_.cur_make_context; }
    const UpdateContext& update_context() const { return update_context_; }
    // The file written by --dump-json, when one was.
    const std::optional<std::string>& json_file() const { return json_file_; }

    // The makefile the run reads: the -f value, which must exist and belong
    // to the real user (else the run fails, naming it); without -f
    // GNUmakefile, makefile or Makefile in the work folder; none when
    // there is none.
    static std::optional<std::string> get_makefile(const std::vector<std::string>& makefiles,
                                                   const std::string& work_dir);

private:
    // One pass; true when a makefile changed and the run starts again.
    bool run_pass();
    void init_work_dir();
    std::vector<std::string> get_include_dirs() const;
    void init_make_context();
    void prepare_global_variables(MakeContext& context);
    void proc_command_options(MakeContext& context);
    void proc_make_level(MakeContext& context);
    void env_makefiles_parse(MakeContext& context);
    void eval_command_line(MakeContext& context);

    // The makefiles of the work list, one after the other.
    void update_makefiles();
    void proc_one_makefile_update_done(int result, const std::shared_ptr<Target>& target);
    void update_targets();
    std::vector<std::string> get_default_goal(MakeContext& context);
    void proc_one_target_update_done(int result, const std::string& name);
    void proc_all_target_update_done();
    void dump_targets_in_one_makefile_in_main();
    [[noreturn]] void set_exit_code(int code);
    // A failed makefile or goal update: without -k the run ends through
    // set_exit_code; under -k the first failure is kept, the run goes on
    // and ends with it after the goals.
    void keep_going_or_exit(int code);
    // A failing run still writes the JSON of what it walked and puts the
    // tree back; the failure itself goes on to the entry.
    void finish_failed_run() noexcept;

    MakeOptions cmd_options_;
    const MakeOptions original_options_;
    const std::vector<std::string> cmd_arguments_;
    const std::vector<std::string> environment_;
    const TargetUpdateFn update_target_;
    std::vector<std::string> commandline_targets_;
    UpdateContext update_context_;
    std::string make_file_name_;
    std::string work_dir_;
    bool restart_ = false;
    // Under -k, the status of the first failed update of this pass.
    int kept_failure_ = 0;
    std::optional<std::string> json_file_;
    std::string program_folder_;
    std::function<void(MakeContext&)> installer_;
    // The failure cause before the makefile being updated, kept when its
    // failure is ignored (an optional include that nothing makes).
    std::string cause_before_makefile_;
    // Shared by the contexts of every pass.
    std::shared_ptr<DryRunTrail> dry_run_trail_ = std::make_shared<DryRunTrail>();
};

}  // namespace recipe_loom

#endif

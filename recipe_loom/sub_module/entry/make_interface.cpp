/*
 * The entry: options, log, functions, the run, and the outcome line.
 */
#include "entry/make_interface.h"

#include <memory>


#include "base/executable_folder.h"
#include "base/make_logger.h"
#include "base/path_text.h"
#include "base/text.h"
#include "entry/commandline.h"
#include "entry/make_updater.h"
#include "eval/function_map.h"
#include "eval/make_context.h"
#include "update/update_loop.h"

namespace recipe_loom {

namespace {

// A log folder ending in this path switches console logging on; set_up_log makes the comparison
// after removing trailing slashes.
constexpr std::string_view kConsoleLogTail = "/tessel/cmd/logs";

// Sets up the log; returns the log file's path.
std::string set_up_log(const MakeOptions& options, const std::string& program_folder)
{
    std::string folder = options.log_dir.empty() ? program_folder : options.log_dir;
    std::string trimmed = folder;
    // The size test keeps a lone "/" from being reduced to an empty text.
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    bool console = trimmed.size() >= kConsoleLogTail.size()
                   && trimmed.compare(trimmed.size() - kConsoleLogTail.size(), kConsoleLogTail.size(), kConsoleLogTail)
                          == 0;
    load_make_log_config(options.log_level, folder, std::nullopt, console);
    // Folder and console flag must be the same values given to load_make_log_config, or the path
    // reported in the log could differ from the file in use.
    return MakeLogger::log_file_path(folder, console);
}

}  // namespace

void start_make_interface(const std::vector<std::string>& cmd, const InterfaceSettings& settings)
{
    CommandLine command_line(cmd);
    // Options are parsed before the log exists, because the log folder and level come from them. A
    // CommandLineError thrown here therefore leaves without a log line, while the one for an
    // unknown option, thrown inside the try block, is logged first.
    auto [options, arguments] = command_line.get_options();
    std::string program_folder = settings.program_folder.empty() ? own_executable_folder() : settings.program_folder;
    std::string log_file = set_up_log(options, program_folder);
    try {
        // A word that names no option is refused before anything is read:
        // the run would otherwise take it for a goal and report success.
        if (std::optional<std::string> unknown = command_line.unknown_option()) {
            throw CommandLineError(*unknown);
        }
        const std::string rule(80, '=');
        MAKE_LOG_DEBUG("%s", rule.c_str());
        std::string listed;
        for (const std::string& word : cmd) {
            listed += (listed.empty() ? "" : " ") + loggable_word(word);
        }
        MAKE_LOG_DEBUG("%s", listed.c_str());
        std::string interpreter = join_path(program_folder, "recipe_loom");
        MAKE_LOG_DEBUG("Interpreter_path=%s", interpreter.c_str());
        MAKE_LOG_DEBUG("Log_file_path=%s", log_file.c_str());
        MAKE_LOG_DEBUG("%s", rule.c_str());

        auto updater = std::make_unique<MakeUpdater>(std::move(options), std::move(arguments), settings.environment,
                                                     update_top_target);
        // Left to the end of the process on every road out of the run.
        struct LeftToTheEnd {
            // Holds a reference to the owner and is declared after it, so its destructor runs
            // first, on return as well as on an exception. It can then release the updater before
            // the unique_ptr would delete it. With leave false the normal deletion takes place.
            std::unique_ptr<MakeUpdater>& updater;
            bool leave;
            ~LeftToTheEnd()
            {
                if (leave) {
                    // Held where the leak check finds it; never read.
                    [[maybe_unused]] static MakeUpdater* volatile left = nullptr;
                    left = updater.release();
                }
            }
        } left_to_the_end{updater, settings.process_ends_after_run};
        updater->set_program_folder(program_folder);
        // Must be installed before start(). The settings are captured by reference, so the setup
        // must not run once this function has returned, even when the updater is left in memory.
        // The caller's context_setup comes last so that it can replace what was set before it.
        updater->set_context_setup([&settings, program_folder](MakeContext& context) {
            init(context);
            context.run_settings.program_folder = program_folder;
            if (settings.context_setup) {
                settings.context_setup(context);
            }
        });
        updater->start();
    } catch (const SubMakeExit&) {
        // Passed on without an error line; run_make_interface turns it into the exit status.
        throw;
    } catch (const std::exception& error) {
        MAKE_LOG_ERROR("Failed to parse the makefile. Except:%s.", error.what());
        throw;
    }
}

int run_make_interface(const std::vector<std::string>& cmd, const InterfaceSettings& settings, std::ostream& out)
{
    int status = 0;
    try {
        start_make_interface(cmd, settings);
        out << "The makefile is parsed successfully.";
    } catch (const SubMakeExit& exit) {
        // Nothing is written to out here, only the status of the failed command is handed on.
        status = exit.status;
    } catch (const MakeFileNotFound& error) {
        out << error.what();
        status = 255;
    } catch (const TargetNotFound& error) {
        out << error.what();
        status = 255;
    } catch (const TooManyProcesses&) {
        out << "Error! Too many processes";
        status = 255;
    } catch (const CommandLineError& error) {
        out << "Failed to invoke the make interface. Except:" << error.what() << ".";
        status = 2;
    } catch (const std::exception& error) {
        out << "Failed to invoke the make interface. Except:" << error.what() << ".";
        status = 255;
    }
    // The outcome text has no line end, so it is flushed explicitly before the log is reset.
    out.flush();
    reset_make_log();
    return status;
}

}  // namespace recipe_loom

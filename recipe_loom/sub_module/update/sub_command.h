/*
 * SubCommand: one sub-line of an expanded recipe line, its own prefixes
 * merged with its line's, and the judgement whether it may run under the
 * dry-run option (-n).
 *
 * A sub-line is read as the shell reads it (read/shell_command.h). On
 * a line that calls a sub-make, a sub-line that starts the make program
 * runs whole, whatever shell keywords, built-ins, subshells, lists, eval
 * and command substitutions surround the sub-make, unless one of its
 * simple commands (those inside command substitutions included) changes
 * files: rm, mv, cp, install, ln, chmod, chown, tee, dd or rmdir (also
 * behind env, xargs and the like), or a redirection into a file.
 *
 * Any other sub-line is a discovery command only when every simple command
 * in it is one: a command word "mkdir", "touch", "cd", "test", "[", "true"
 * or ":"; or a configure script (a command word ending, in any letter case,
 * with "config" or "configure" that names a regular file which the "file"
 * command calls a shell script and ASCII text executable). A simple
 * command that writes a file through a redirection or holds a command
 * substitution is never one, and neither is a line the reader cannot close. The first
 * simple command that is not a discovery command (or that changes files)
 * is kept, so that the log can say what held the line back.
 */
#ifndef RECIPE_LOOM_UPDATE_SUB_COMMAND_H
#define RECIPE_LOOM_UPDATE_SUB_COMMAND_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "update/command_cfg.h"

namespace recipe_loom {

class MakeContext;
struct SimpleCommand;

enum class FileStatus { EXECUTABLE = 0, NONEXECUTABLE = 1, NOFILE = 2 };

// The commands whose success is never in doubt: a sub-line made only of
// them counts as succeeded whatever its status.
inline constexpr std::array<std::string_view, 2> CMD_WHILELIST = {"mkdir", "touch"};
inline constexpr std::array<std::string_view, 2> EXECUTABLE_FILE_PATTERN = {"config", "configure"};

class SubCommand {
public:
    // Reads the sub-line's own prefixes.
    explicit SubCommand(std::string_view sub_line);

    // Judges the sub-line (after its prefixes) as a discovery command.
    void parse_sub_command(MakeContext& context, bool line_calls_sub_make);

    // The sub-line after its own prefixes.
    std::string command_str;
    CommandCfg command_cfg;
    // The resolved paths of the configure scripts it runs.
    std::vector<std::string> executable_file_path;
    bool is_command_executable = false;
    // It runs as a sub-make line (not as discovery commands).
    bool is_sub_make_run = false;
    // The simple command that is not a discovery command, when there is one.
    std::string dry_run_blocker;
};

// True when the line is made only of simple commands whose command word
// is "mkdir" or "touch" (with no command substitution).
bool is_only_whitelisted_commands(std::string_view line);

// The configure-script check of one path (relative to the work folder).
FileStatus check_executable_file(MakeContext& context, std::string_view word, std::string& resolved);

}  // namespace recipe_loom

#endif

/*
 * The dry-run judgement of a sub-line and the configure-script check.
 */
#include "update/sub_command.h"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "base/child_process.h"
#include "base/make_logger.h"
#include "base/path_text.h"
#include "eval/make_context.h"
#include "read/shell_command.h"

namespace recipe_loom {

namespace {

// These are compared with the result of program_name, so "/bin/mkdir" matches "mkdir", while
// "/opt/tools/mkdir" stays a whole path and does not.
constexpr std::array<std::string_view, 7> kDiscoveryWords = {"mkdir", "touch", "cd", "test", "[", "true", ":"};
// Keep the count equal to the number of names: a spare slot would be an empty string_view, and
// is_sub_make_word would then accept the empty result that started_program gives when it finds no
// program.
constexpr std::array<std::string_view, 2> kMakeNames = {"make", "gmake"};
constexpr std::string_view kOwnProgram = "recipe_loom";
// Programs that change files: beside a sub-make they keep the line listed.
constexpr std::array<std::string_view, 10> kFileChangers = {"rm",    "mv",    "cp", "install", "ln",
                                                            "chmod", "chown", "tee", "dd",     "rmdir"};
// Programs that start the program named after them.
constexpr std::array<std::string_view, 8> kWrappers = {"env", "command", "exec", "nohup", "xargs", "nice", "time",
                                                       "builtin"};
// Shell words that may stand before a command word.
constexpr std::array<std::string_view, 9> kKeywords = {"if", "then", "else", "elif", "do", "while", "until", "!", "{"};
// Command substitutions inside command substitutions looked into.
constexpr int kSubstitutionDepth = 8;

// 'NAME=value' words before the command word set the environment only.
bool is_assignment(std::string_view word)
{
    // The text before the first '=' must be a shell name: "CC=gcc" and "_x=" pass, while "=x" (eq
    // is 0), "2X=1" (leading digit) and "--prefix=/usr" (a '-' in the name) are ordinary words.
    // The value is not looked at.
    std::size_t eq = word.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        return false;
    }
    for (std::size_t i = 0; i < eq; ++i) {
        char c = word[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_') || (i == 0 && c >= '0' && c <= '9')) {
            return false;
        }
    }
    return true;
}

// The command word, or "" for a command of assignments only.
std::string_view command_word(const SimpleCommand& command)
{
    // The view points into command.words, so it must not outlive the command. Unlike
    // started_program, this does not step over shell keywords: for the words "then mkdir x" it
    // gives "then", which is no discovery word.
    for (const std::string& word : command.words) {
        if (!is_assignment(word)) {
            return word;
        }
    }
    return {};
}

// The word itself, or the name part of a path in /bin or /usr/bin.
std::string_view program_name(std::string_view word)
{
    // The rest of the path is kept whole: "/usr/bin/touch" gives "touch", but "/bin/sub/touch"
    // gives "sub/touch", which matches no list.
    for (std::string_view folder : {std::string_view("/bin/"), std::string_view("/usr/bin/")}) {
        if (word.starts_with(folder)) {
            return word.substr(folder.size());
        }
    }
    return word;
}

bool contains(const auto& list, std::string_view word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool ends_with_pattern(std::string_view word)
{
    // This is a suffix test on a lowered copy, so "./Configure" and "myconfig" match and
    // "configure.sh" does not. The lambda takes unsigned char because tolower is undefined for
    // negative char values.
    std::string lower(word);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(EXECUTABLE_FILE_PATTERN.begin(), EXECUTABLE_FILE_PATTERN.end(),
                       [&](std::string_view pattern) { return std::string_view(lower).ends_with(pattern); });
}

bool is_sub_make_word(std::string_view word)
{
    std::string_view name = file_part(word);
    return contains(kMakeNames, name) || name == kOwnProgram;
}

// The program a simple command starts: its command word after the shell
// keywords in front, or the word after a wrapper such as "env" or "xargs"
// (and the wrapper's options).
std::string_view started_program(const SimpleCommand& command)
{
    // Words starting with '-' are skipped only once a wrapper has been seen. For "if env -i CC=gcc
    // make all", "if" is a keyword, "env" sets the flag, "-i" is its option, "CC=gcc" is an
    // assignment, and "make" is returned.
    bool after_wrapper = false;
    for (const std::string& word : command.words) {
        if (is_assignment(word) || (after_wrapper && word.starts_with('-')) || contains(kKeywords, word)) {
            continue;
        }
        std::string_view name = file_part(word);
        if (contains(kWrappers, name)) {
            after_wrapper = true;
            continue;
        }
        return name;
    }
    return {};
}

// The texts of the command substitutions ('$(...)' and '`...`') in a word
// as the line reader keeps them.
std::vector<std::string_view> substitution_bodies(std::string_view word)
{
    // The bodies are views into word, so the caller must keep word alive while it uses them.
    // Nested substitutions stay inside the outer body and are found when that body is split in its
    // turn.
    std::vector<std::string_view> bodies;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // A backslash takes the next character with it, so an escaped '$' or '`' opens nothing.
        if (word[i] == '\\') {
            ++i;
        } else if (word[i] == '`') {
            std::size_t close = word.find('`', i + 1);
            if (close == std::string_view::npos) {
                break;
            }
            bodies.push_back(word.substr(i + 1, close - i - 1));
            i = close;
        } else if (word[i] == '$' && i + 1 < word.size() && word[i + 1] == '(') {
            // Counting brackets finds the matching ')'. In "$(ls $(pwd))" the depth goes 1, 2, 1,
            // 0 and k stops at 11, so the body is the 9 characters "ls $(pwd)".
            int depth = 0;
            std::size_t k = i + 1;
            for (; k < word.size(); ++k) {
                depth += word[k] == '(' ? 1 : word[k] == ')' ? -1 : 0;
                if (depth == 0) {
                    break;
                }
            }
            // For "$()" k equals i + 2 and the body is empty. Without a closing bracket k reaches
            // word.size(), so the body is the rest of the word and the outer loop ends.
            bodies.push_back(word.substr(i + 2, k > i + 2 ? k - i - 2 : 0));
            i = k;
        }
    }
    return bodies;
}

// The first simple command of the line, its command substitutions included,
// that changes files: a program of kFileChangers or a redirection into a
// file.
std::optional<std::string> find_file_changer(const ShellLine& line, int depth = 0)
{
    // The search goes depth first in line order, and a command is tested before its own
    // substitutions. What comes back is the text of the command that changes files, which may be
    // one inside a substitution rather than the outer command.
    for (const SimpleCommand& command : line.commands) {
        if (command.writes_file() || contains(kFileChangers, started_program(command))) {
            return command.text;
        }
        // The line itself is depth 0. At depth 8 the commands are still tested, but their
        // substitutions are no longer opened, which bounds the recursion.
        if (!command.has_substitution || depth >= kSubstitutionDepth) {
            continue;
        }
        for (const std::string& word : command.words) {
            for (std::string_view body : substitution_bodies(word)) {
                // The split line is a temporary that ends with this statement, so the result is an
                // owned string and not a view into it.
                if (std::optional<std::string> found = find_file_changer(split_simple_commands(body), depth + 1)) {
                    return found;
                }
            }
        }
    }
    return std::nullopt;
}

bool starts_sub_make(const ShellLine& line)
{
    return std::any_of(line.commands.begin(), line.commands.end(),
                       [](const SimpleCommand& command) { return is_sub_make_word(started_program(command)); });
}

}  // namespace

SubCommand::SubCommand(std::string_view sub_line)
{
    // The command is copied into a string of its own, so the object does not depend on the
    // caller's sub_line text.
    ParsedPrefixes parsed = parse_command_cfg(sub_line);
    command_cfg = parsed.cfg;
    command_str = std::string(parsed.command);
}

FileStatus check_executable_file(MakeContext& context, std::string_view word, std::string& resolved)
{
    // The path is resolved first and then described by the "file" program, whose output decides.
    // resolved is written as soon as the path resolves, so it can be set although the result is
    // NONEXECUTABLE; on NOFILE it is left as it was.
    std::string path = join_path(context.work_dir(), word);
    char real[PATH_MAX];
    if (!is_regular_file("", path) || ::realpath(path.c_str(), real) == nullptr) {
        MAKE_LOG_WARNING("Executable file(%s) no exist.", path.c_str());
        return FileStatus::NOFILE;
    }
    resolved = real;
    ChildRequest request;
    request.argv = {"file", resolved};
    request.timeout = context.run_settings.file_check_timeout;
    request.stderr_mode = ChildOutput::drop;
    ChildResult result = start_child(context.run_settings, request);
    // A timeout has its own warning and is tested before the exit status, so a slow "file" is not
    // reported as a failed one. Both count as NONEXECUTABLE.
    if (result.timed_out) {
        MAKE_LOG_WARNING("Executable cmd timeout (%s).", resolved.c_str());
        return FileStatus::NONEXECUTABLE;
    }
    if (!result.started || result.exit_status != 0) {
        std::string code = std::to_string(result.exit_status);
        MAKE_LOG_WARNING("Get executable file(%s) attribute failed, code = %s.", resolved.c_str(), code.c_str());
        return FileStatus::NONEXECUTABLE;
    }
    const std::string& kind = result.standard_output;
    // Both phrases must be present: "POSIX shell script, ASCII text executable" passes, while
    // "Python script, ASCII text executable" lacks the first phrase.
    if (kind.find("shell script") == std::string::npos || kind.find("ASCII text executable") == std::string::npos) {
        MAKE_LOG_WARNING("Executable file(%s) non_executable.", resolved.c_str());
        return FileStatus::NONEXECUTABLE;
    }
    return FileStatus::EXECUTABLE;
}

void SubCommand::parse_sub_command(MakeContext& context, bool line_calls_sub_make)
{
    // All results are reset first, so the judgement can be repeated on one object. Afterwards
    // either is_command_executable is true, or dry_run_blocker has been given the text that held
    // the sub-line back.
    is_command_executable = false;
    is_sub_make_run = false;
    executable_file_path.clear();
    dry_run_blocker.clear();
    ShellLine line = split_simple_commands(command_str);
    // The simple commands of a broken line cannot be relied on, so the whole text is reported
    // instead of one of them.
    if (line.is_broken) {
        dry_run_blocker = command_str;
        return;
    }
    // line_calls_sub_make speaks for the whole recipe line, so this sub-line must also start a
    // make itself to be run whole.
    if (line_calls_sub_make && starts_sub_make(line)) {
        // Make runs such a line whole, the sub-make under -n itself;
        // only a command beside it that changes files keeps it listed.
        if (std::optional<std::string> changer = find_file_changer(line)) {
            dry_run_blocker = std::move(*changer);
            return;
        }
        is_command_executable = true;
        is_sub_make_run = true;
        return;
    }
    // One command that fails the test decides for the whole sub-line. A sub-line with no simple
    // commands skips the loop and counts as executable.
    for (const SimpleCommand& command : line.commands) {
        std::string_view word = command_word(command);
        bool is_discovery = false;
        // This comes before the name tests, so "mkdir $(rm x)" and "true > log" are refused
        // although their command words are in the list.
        if (command.has_substitution || command.writes_file()) {
            is_discovery = false;
        } else if (word.empty() || contains(kDiscoveryWords, program_name(word))) {
            is_discovery = true;
        } else if (line_calls_sub_make && is_sub_make_word(word)) {
            is_discovery = true;
        } else if (ends_with_pattern(word)) {
            // This test starts a child process, so it is left for words that no cheaper test has
            // settled.
            std::string resolved;
            FileStatus status = check_executable_file(context, word, resolved);
            MAKE_LOG_INFO("file is_executable: %s, file_path: %s", status == FileStatus::EXECUTABLE ? "True" : "False",
                          resolved.c_str());
            is_discovery = status == FileStatus::EXECUTABLE;
            if (is_discovery) {
                executable_file_path.push_back(resolved);
            }
        }
        if (!is_discovery) {
            dry_run_blocker = command.text;
            // Scripts already accepted are dropped as well: in "./configure && rm x" the second
            // command blocks the sub-line, so the first must not be listed as run.
            executable_file_path.clear();
            return;
        }
    }
    is_command_executable = true;
}

bool is_only_whitelisted_commands(std::string_view text)
{
    // Empty text gives false, since there is no command whose success could be taken for granted.
    ShellLine line = split_simple_commands(text);
    if (line.is_broken || line.commands.empty()) {
        return false;
    }
    for (const SimpleCommand& command : line.commands) {
        // A command of assignments only has an empty command word and fails here, although
        // parse_sub_command accepts it. Redirections are not tested, so "mkdir a > log" still
        // counts.
        if (command.has_substitution || !contains(CMD_WHILELIST, program_name(command_word(command)))) {
            return false;
        }
    }
    return true;
}

}  // namespace recipe_loom

/*
 * Noting the paths of a dry run's mkdir and touch commands, and restoring
 * them.
 */
#include "update/dry_run_trail.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string_view>

#include "log/make_logger.h"
#include "parse_tool/shell_command.h"
#include "utils/file_stat_cache.h"
#include "utils/path_text.h"

namespace recipe_loom {

namespace {

// Options of mkdir and touch that take the next word as their value.
constexpr std::array<std::string_view, 5> kValueOptions = {"-m", "-d", "-t", "-r", "--context"};

struct Operands {
    std::vector<std::string> paths;
    bool parents = false;
};

Operands operands_of(const std::vector<std::string>& words, std::size_t first)
{
    Operands out;
    bool options_end = false;
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!options_end && word == "--") {
            options_end = true;
        } else if (!options_end && word.size() > 1 && word.starts_with('-')) {
            out.parents = out.parents || word == "--parents"
                          || (!word.starts_with("--") && word.find('p') != std::string::npos);
            bool takes_value = false;
            for (std::string_view option : kValueOptions) {
                takes_value = takes_value || word == option;
            }
            i += takes_value ? 1 : 0;
        } else {
            out.paths.push_back(word);
        }
    }
    return out;
}

}  // namespace

void DryRunTrail::note(const std::string& path, bool is_folder)
{
    if (!can_name_a_file(path) || !noted_.insert(path).second) {
        return;
    }
    Entry entry;
    entry.path = path;
    entry.is_folder = is_folder;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        entry.existed = true;
        entry.access_time = info.st_atim;
        entry.modify_time = info.st_mtim;
    }
    entries_.push_back(std::move(entry));
}

void DryRunTrail::note_sub_line(const std::string& work_dir, const ShellLine& line)
{
    std::string folder = work_dir;
    for (const SimpleCommand& command : line.commands) {
        if (command.words.empty()) {
            continue;
        }
        std::string_view program = file_part(command.words.front());
        if (program == "cd") {
            Operands target = operands_of(command.words, 1);
            if (!target.paths.empty()) {
                folder = absolute_path(folder, target.paths.front());
            }
        } else if (program == "mkdir") {
            Operands made = operands_of(command.words, 1);
            for (const std::string& path : made.paths) {
                std::string full = absolute_path(folder, path);
                if (made.parents) {
                    for (std::size_t slash = full.find('/', 1); slash != std::string::npos;
                         slash = full.find('/', slash + 1)) {
                        note(full.substr(0, slash), true);
                    }
                }
                note(full, true);
            }
        } else if (program == "touch") {
            Operands touched = operands_of(command.words, 1);
            for (const std::string& path : touched.paths) {
                note(absolute_path(folder, path), false);
            }
        }
    }
}

void DryRunTrail::restore()
{
    // The deepest first: a folder made with its parents goes before them.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const Entry& entry = *it;
        if (entry.existed) {
            struct stat info {};
            if (!entry.is_folder && ::lstat(entry.path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                const struct timespec times[2] = {entry.access_time, entry.modify_time};
                ::utimensat(AT_FDCWD, entry.path.c_str(), times, AT_SYMLINK_NOFOLLOW);
            }
            continue;
        }
        struct stat info {};
        if (::lstat(entry.path.c_str(), &info) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (::rmdir(entry.path.c_str()) == 0) {
                MAKE_LOG_INFO("Dry run removed the folder it made:%s", entry.path.c_str());
            }
        } else if (S_ISREG(info.st_mode) && info.st_size == 0) {
            if (::unlink(entry.path.c_str()) == 0) {
                MAKE_LOG_INFO("Dry run removed the file it made:%s", entry.path.c_str());
            }
        }
    }
    entries_.clear();
    noted_.clear();
    forget_file_stats();
}

}  // namespace recipe_loom

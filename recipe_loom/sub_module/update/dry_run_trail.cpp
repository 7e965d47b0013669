/*
 * Noting the paths of a dry run's mkdir and touch commands, and restoring
 * them.
 */
#include "update/dry_run_trail.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "base/file_stat_cache.h"
#include "base/make_logger.h"
#include "base/path_text.h"
#include "read/shell_command.h"

namespace recipe_loom {

namespace {

// Options of mkdir and touch that take the next word as their value.
constexpr std::array<std::string_view, 5> kValueOptions = {"-m", "-d", "-t", "-r", "--context"};

// What operands_of() reads from one command; only the mkdir branch uses the parents flag.
struct Operands {
    std::vector<std::string> paths;
    bool parents = false;
};

// Sorts the words from index first on into options and operands. For "mkdir -p -m 755 a/b" with
// first = 1, parents becomes true, "755" is skipped as the value of "-m", and paths holds "a/b".
// After "--" every word is an operand.
Operands operands_of(const std::vector<std::string>& words, std::size_t first)
{
    Operands out;
    bool options_end = false;
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!options_end && word == "--") {
            options_end = true;
        } else if (!options_end && word.size() > 1 && word.starts_with('-')) {
            // Short options may be bundled, so "-pv" sets parents as well. A lone "-" fails the
            // size test and counts as an operand.
            out.parents = out.parents || word == "--parents"
                          || (!word.starts_with("--") && word.find('p') != std::string::npos);
            bool takes_value = false;
            for (std::string_view option : kValueOptions) {
                takes_value = takes_value || word == option;
            }
            // Skips the next word only when the option stands alone: "-m755" carries its value
            // with it.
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
    // The first note of a path wins. A later one would find what the dry run itself made and
    // record it as having existed, and restore() would then leave it behind.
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
    } else {
        // Making a new entry changes the modification time of its folder, so the folder's times
        // are taken now, before the command runs.
        note_folder_of(path);
    }
    entries_.push_back(std::move(entry));
}

void DryRunTrail::note_touched(const std::string& path)
{
    // touch follows links: the file it sets the times of, or makes, is the
    // one at the end of the chain.
    std::string file = path;
    // The bound ends the walk on links that lead round in a circle.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            break;
        }
        char resolved[PATH_MAX];
        // Resolves the whole chain at once when its end exists. It fails for a dangling link,
        // which is then followed one step per round by readlink.
        if (::realpath(file.c_str(), resolved) != nullptr) {
            file = resolved;
            break;
        }
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlink(file.c_str(), target.data(), target.size());
        // readlink cuts a long target short without an error, so a completely filled buffer may
        // hold only part of it.
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            break;
        }
        target.resize(static_cast<std::size_t>(length));
        // A relative link target counts from the link's own folder, not from the work folder.
        file = absolute_path(folder_part(file), target);
    }
    note(file, false);
}

void DryRunTrail::note_folder_of(const std::string& path)
{
    std::string folder(folder_part(path));
    if (folder.empty()) {
        return;
    }
    // A folder already known keeps its first times, since earlier sub-lines may have changed them;
    // only the path is added.
    auto known = folder_index_.find(folder);
    if (known != folder_index_.end()) {
        folders_[known->second].made.push_back(path);
        return;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return;
    }
    // The index is the place the push_back below fills, so this has to come first.
    folder_index_.emplace(folder, folders_.size());
    folders_.push_back(Folder{folder, info.st_atim, info.st_mtim, {path}});
}

void DryRunTrail::restore_folder_times()
{
    for (const Folder& folder : folders_) {
        // One path still there means the folder really has changed, and it keeps its new times.
        bool all_gone = std::all_of(folder.made.begin(), folder.made.end(), [](const std::string& path) {
            struct stat info {};
            return ::lstat(path.c_str(), &info) != 0;
        });
        if (!all_gone) {
            continue;
        }
        const struct timespec times[2] = {folder.access_time, folder.modify_time};
        if (::utimensat(AT_FDCWD, folder.path.c_str(), times, 0) == 0) {
            MAKE_LOG_DEBUG("Dry run gave the folder its times back:%s", folder.path.c_str());
        }
    }
}

void DryRunTrail::note_sub_line(const std::string& work_dir, const ShellLine& line)
{
    // Lives across the loop so that a "cd" moves the commands after it: from /w, "cd sub && touch
    // a" notes /w/sub/a.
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
                    // Starts at 1 to pass the root slash. For /w/a/b it notes /w and /w/a, and the
                    // line after the loop /w/a/b; restore() relies on this parents-first order
                    // when it walks backwards.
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
                note_touched(absolute_path(folder, path));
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
            // Folders that existed are left to restore_folder_times(), since the removals still to
            // come can change their times.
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
            // rmdir fails on a folder that is not empty, so one that has gained other content
            // stays.
            if (::rmdir(entry.path.c_str()) == 0) {
                MAKE_LOG_INFO("Dry run removed the folder it made:%s", entry.path.c_str());
            }
        } else if (S_ISREG(info.st_mode) && info.st_size == 0) {
            if (::unlink(entry.path.c_str()) == 0) {
                MAKE_LOG_INFO("Dry run removed the file it made:%s", entry.path.c_str());
            }
        }
    }
    // Has to follow the removals, which change the folders' times and decide whether their noted
    // paths are gone.
    restore_folder_times();
    entries_.clear();
    noted_.clear();
    folders_.clear();
    folder_index_.clear();
    forget_file_stats();
}

}  // namespace recipe_loom

/*
 * A dry run's mkdir -p and touch line done in place: the line's shape, the
 * programs PATH finds, and the steps.
 */
#include "eval/in_place_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "base/path_text.h"

namespace recipe_loom {

namespace {

// The folders that hold the system's own commands.
constexpr std::array<std::string_view, 2> kSystemFolders = {"/usr/bin", "/bin"};

std::string real_path(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

const std::string* path_value(const Environment& environment)
{
    for (const auto& [name, value] : environment) {
        if (name == "PATH") {
            return &value;
        }
    }
    return nullptr;
}

// bash's search for a command word without "/": the first folder of PATH
// (an empty entry is the work folder) that holds an executable file of
// that name. True when that file is the system's own program. bash expands
// a "~" in an entry, which is not followed here: such an entry before the
// program's folder keeps the line from being taken.
bool finds_system_program(const Environment& environment, const std::string& work_dir, std::string_view name)
{
    const std::string* path = path_value(environment);
    if (path == nullptr) {
        return false;
    }
    std::string_view entries = *path;
    for (std::size_t start = 0;;) {
        std::size_t colon = entries.find(':', start);
        std::string_view entry = entries.substr(start, colon == std::string_view::npos ? colon : colon - start);
        if (entry.find('~') != std::string_view::npos) {
            return false;
        }
        std::string folder = entry.empty() ? work_dir : join_path(work_dir, entry);
        std::string candidate = folder + "/" + std::string(name);
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
            std::string found = real_path(candidate);
            for (std::string_view system : kSystemFolders) {
                if (!found.empty() && found == real_path(std::string(system) + "/" + std::string(name))) {
                    return true;
                }
            }
            return false;
        }
        if (colon == std::string_view::npos) {
            return false;
        }
        start = colon + 1;
    }
}

// mkdir -p gives the folders it makes for the path's parents at least the
// owner's write and search rights; mkdir(2) gives them what the mask
// leaves of 0777. The two agree unless the mask takes those rights.
bool mask_leaves_owner_rights()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return (mask & (S_IWUSR | S_IXUSR)) == 0;
}

}  // namespace

std::optional<InPlaceLine> InPlaceLine::plan(std::string_view line, std::string_view shell_option,
                                             const Environment& environment, const std::string& work_dir)
{
    std::optional<std::vector<PlainCommand>> commands = read_plain_line(line);
    if (!commands || !starts_plainly(line, shell_option, environment)) {
        return std::nullopt;
    }
    return plan(*commands, environment, work_dir);
}

std::optional<InPlaceLine> InPlaceLine::plan(const std::vector<PlainCommand>& commands, const Environment& environment,
                                             const std::string& work_dir)
{
    if (work_dir.empty()) {
        return std::nullopt;
    }
    InPlaceLine planned;
    bool uses_mkdir = false;
    bool uses_touch = false;
    for (const PlainCommand& command : commands) {
        const std::vector<std::string>& words = command.words;
        bool is_mkdir = words.front() == "mkdir";
        if (command.command_word_quoted || (!is_mkdir && words.front() != "touch")) {
            return std::nullopt;
        }
        std::size_t first = 1;
        if (is_mkdir) {
            while (first < words.size() && (words[first] == "-p" || words[first] == "--parents")) {
                ++first;
            }
            if (first == 1) {
                return std::nullopt;
            }
        }
        if (first == words.size()) {
            return std::nullopt;
        }
        for (std::size_t i = first; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (word.empty() || word.starts_with('-') || !can_name_a_file(word)) {
                return std::nullopt;
            }
            bool absolute = is_absolute_path(word);
            planned.steps_.push_back(
                {is_mkdir, absolute ? word : work_dir + "/" + word, absolute ? 0 : work_dir.size() + 1});
        }
        uses_mkdir = uses_mkdir || is_mkdir;
        uses_touch = uses_touch || !is_mkdir;
    }
    if ((uses_mkdir && (!finds_system_program(environment, work_dir, "mkdir") || !mask_leaves_owner_rights()))
        || (uses_touch && !finds_system_program(environment, work_dir, "touch"))) {
        return std::nullopt;
    }
    return planned;
}

bool InPlaceLine::make_folders(const Step& step)
{
    // Every part of the operand in turn, the last one included; the work
    // folder's own parts are there.
    const std::string& path = step.path;
    for (std::size_t end = step.base; end <= path.size(); ++end) {
        bool part_ends = end == path.size() ? path[end - 1] != '/' : path[end] == '/' && end > 0 && path[end - 1] != '/';
        if (!part_ends) {
            continue;
        }
        std::string part = path.substr(0, end);
        if (::mkdir(part.c_str(), 0777) == 0) {
            continue;
        }
        struct stat info {};
        if (errno != EEXIST || ::stat(part.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return false;
        }
    }
    return true;
}

bool InPlaceLine::touch_file(const Step& step)
{
    int fd = ::open(step.path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool touched = ::futimens(fd, nullptr) == 0;
    return ::close(fd) == 0 && touched;
}

bool InPlaceLine::run() const
{
    for (const Step& step : steps_) {
        if (!(step.is_folder ? make_folders(step) : touch_file(step))) {
            return false;
        }
    }
    return true;
}

}  // namespace recipe_loom

/*
 * Counting processes through /proc.
 */
#include "update/process_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "base/make_exception.h"
#include "base/make_logger.h"

namespace recipe_loom {

namespace {

// The whole file, or "" when it cannot be read (the process has gone).
std::string read_small_file(const std::string& path)
{
    std::string text;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

bool is_process_folder(const char* name)
{
    if (*name == '\0') {
        return false;
    }
    for (; *name != '\0'; ++name) {
        if (std::isdigit(static_cast<unsigned char>(*name)) == 0) {
            return false;
        }
    }
    return true;
}

// The process folders of /proc (every process's id), as they stand now.
std::vector<std::string> process_folders()
{
    std::vector<std::string> folders;
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc) {
        return folders;
    }
    while (const dirent* entry = ::readdir(proc.get())) {
        if (is_process_folder(entry->d_name)) {
            folders.push_back(std::string("/proc/") + entry->d_name);
        }
    }
    return folders;
}

// Whether the command line of the process (a kernel thread's by its
// bracketed name) holds the text.
bool command_line_holds(const std::string& folder, std::string_view text)
{
    std::string line = read_small_file(folder + "/cmdline");
    if (line.empty()) {
        std::string comm = read_small_file(folder + "/comm");
        if (!comm.empty() && comm.back() == '\n') {
            comm.pop_back();
        }
        line = "[" + comm + "]";
    }
    for (char& c : line) {
        if (c == '\0') {
            c = ' ';
        }
    }
    return line.find(text) != std::string::npos;
}

}  // namespace

std::size_t count_processes_holding(std::string_view text)
{
    std::size_t count = 0;
    for (const std::string& folder : process_folders()) {
        count += command_line_holds(folder, text) ? 1 : 0;
    }
    return count;
}

bool more_processes_holding(std::size_t limit, std::string_view text)
{
    // Reading a command line costs the kernel a walk of that process's
    // memory, so the reading stops as soon as the answer is certain: past
    // the limit, or with too few processes left to get past it.
    std::vector<std::string> folders = process_folders();
    std::size_t holding = 0;
    std::size_t unread = folders.size();
    for (const std::string& folder : folders) {
        if (holding + unread <= limit) {
            return false;
        }
        --unread;
        if (command_line_holds(folder, text) && ++holding > limit) {
            return true;
        }
    }
    return false;
}

void check_process_guard(std::size_t limit, std::string_view text)
{
    if (more_processes_holding(limit, text)) {
        MAKE_LOG_WARNING("Error! Too many processes");
        throw TooManyProcesses("Error! Too many processes");
    }
}

}  // namespace recipe_loom

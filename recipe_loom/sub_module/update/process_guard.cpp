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

#include "log/make_logger.h"
#include "make_exception/make_exception.h"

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

}  // namespace

std::size_t count_processes_holding(std::string_view text)
{
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc) {
        return 0;
    }
    std::size_t count = 0;
    while (const dirent* entry = ::readdir(proc.get())) {
        if (!is_process_folder(entry->d_name)) {
            continue;
        }
        std::string folder = std::string("/proc/") + entry->d_name;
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
        if (line.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

void check_process_guard(std::size_t limit, std::string_view text)
{
    if (count_processes_holding(text) > limit) {
        MAKE_LOG_WARNING("Error! Too many processes");
        throw TooManyProcesses("Error! Too many processes");
    }
}

}  // namespace recipe_loom

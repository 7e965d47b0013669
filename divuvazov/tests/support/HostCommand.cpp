#include "HostCommand.h"

#include <cstdio>
#include <cstdlib>

bool HostHasGcc()
{
    return std::system("gcc --version >/dev/null 2>&1") == 0;
}

std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

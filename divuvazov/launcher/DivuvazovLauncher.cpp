/*
 * Runs the preprocessor's command-line entry: loads zadozadavaza.so from the
 * folder this program lies in and calls its exported main with our own
 * arguments. The exit status is main's result (255 for -1; main prints the
 * reason of a failure on standard error); 255 also when the library cannot
 * be loaded.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const LIBRARY_NAME = "zadozadavaza.so";
constexpr int LOAD_FAILED = 255;

// The folder of this executable, from the kernel's own link.
std::string OwnFolder()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            return "";
        }
        if (static_cast<std::size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(n));
            const std::size_t slash = path.rfind('/');
            return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = OwnFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "cannot find the folder of this program\n");
        return LOAD_FAILED;
    }
    const std::string library = folder + (folder.back() == '/' ? "" : "/") + LIBRARY_NAME;
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        std::fprintf(stderr, "%s\n", error != nullptr ? error : library.c_str());
        return LOAD_FAILED;
    }
    using EntryFunc = int (*)(int, char**);
    auto entry = reinterpret_cast<EntryFunc>(dlsym(handle, "main"));
    if (entry == nullptr) {
        std::fprintf(stderr, "%s: no entry point main\n", library.c_str());
        return LOAD_FAILED;
    }
    // The library stays loaded until the process ends.
    return entry(argc, argv);
}

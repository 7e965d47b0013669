// The tool family's log library, loaded by path and called through its C
// interface. The program does not link the logging code; every process-wide
// load of the same path yields the same library, which is never unloaded.
#pragma once

#include <string>

namespace workbaycommon {

class LogLibrary {
public:
    // Loads the library (or finds it loaded); throws with the loader's text.
    static const LogLibrary& load(const std::string& path);
    // The installed library of the install root `root` (ends in "/Workbay/").
    static const LogLibrary& load_installed(const std::string& root);

    int create_handler(const std::string& cfg_path) const;
    void set_cfg_path(const std::string& cfg_path, const std::string& log_path) const;
    void set_cfg_level(const std::string& cfg_path, const std::string& level) const;
    // Writes `message` as the argument of a "%s" format, never as the format.
    void output(int handler_id, const std::string& level, const std::string& file, const std::string& function,
                long line, const std::string& message) const;

    const std::string& path() const { return path_; }

private:
    using CreateHandlerFn = int (*)(const char*);
    using SetCfgPathFn = void (*)(const char*, const char*);
    using SetCfgLevelFn = void (*)(const char*, const char*);
    using OutputFn = void (*)(int, const char*, const char*, const char*, long, const char*, ...);

    LogLibrary() = default;

    std::string path_;
    CreateHandlerFn create_handler_ = nullptr;
    SetCfgPathFn set_cfg_path_ = nullptr;
    SetCfgLevelFn set_cfg_level_ = nullptr;
    OutputFn output_ = nullptr;
};

}  // namespace workbaycommon

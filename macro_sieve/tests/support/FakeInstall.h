// A throw-away install tree <top>/Workbay/... holding a copy of the built
// driver, a log library and the runtime-log template, plus helpers to lay
// out work folders with the divuvazov spy and to write parameter files.
#pragma once

#include "InstallLayout.h"

#include <nlohmann/json.hpp>
#include <string>

namespace mstest {

class FakeInstall {
public:
    struct Options {
        bool with_driver = true;
        bool with_liblog = true;
        std::string liblog = RUN_LIBLOG_PATH;
    };

    FakeInstall();
    explicit FakeInstall(const Options& options);
    ~FakeInstall();
    FakeInstall(const FakeInstall&) = delete;
    FakeInstall& operator=(const FakeInstall&) = delete;

    const std::string& top() const { return top_; }
    const std::string& root() const { return root_; }  // ends in "/Workbay/"
    const std::string& driver() const { return driver_; }
    std::string tool_root() const { return root_ + sw_layout::kToolDir; }
    std::string module_log_dir() const { return root_ + "logs/tessel/module_log"; }

    // A path under the tool folder, relative to the top folder (for write_file).
    static std::string in_tool(const std::string& relative);

    // <workspace>/tools/<name>/divuvazov/{lib/zadozadavaza.so,conf/DivuvazovLogCfg.json}
    std::string add_work_folder(const std::string& workspace, const std::string& name) const;

    // A file under the top folder, created with its folders.
    std::string write_file(const std::string& relative, const std::string& content) const;

    // A log configuration of the seven keys pointing at `log_path`.
    static std::string log_cfg_text(const std::string& log_path);

private:
    std::string top_;
    std::string root_;
    std::string driver_;
};

std::string read_file(const std::string& path);
unsigned file_mode(const std::string& path);

}  // namespace mstest

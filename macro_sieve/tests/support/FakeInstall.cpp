/*
 * Builds a temporary install tree under /tmp for one test and deletes it again when the object
 * goes. The constructor makes a unique top folder, derives the root and driver paths from it and
 * then copies in the files the program needs, with the driver and the log library optional. Tests
 * add their own files through write_file, which takes paths relative to the top folder, and
 * through add_work_folder, which uses the workspace path as given. After a run, read_file and
 * file_mode show what the program left behind.
 */
#include "support/FakeInstall.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace mstest {

namespace {

void copy_into(const std::string& from, const std::string& to)
{
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

std::string read_file(const std::string& path)
{
    // A missing file is not reported: the result is then an empty string, the same as for an empty
    // file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

unsigned file_mode(const std::string& path)
{
    struct stat st {};
    // lstat looks at a symbolic link itself, not at its target. The failure value lies outside the
    // 07777 mask, so it cannot equal a real mode.
    if (::lstat(path.c_str(), &st) != 0) {
        return 0xFFFFFFFFu;
    }
    return st.st_mode & 07777;
}

FakeInstall::FakeInstall() : FakeInstall(Options{}) {}

FakeInstall::FakeInstall(const Options& options)
{
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ms_install.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    top_ = pattern;
    root_ = top_ + sw_layout::kRootMarker;
    driver_ = tool_root() + "/" + sw_layout::kMacroSieve;
    try {
        if (options.with_driver) {
            copy_into(MACRO_SIEVE_BIN, driver_);
        }
        if (options.with_liblog) {
            copy_into(options.liblog, root_ + sw_layout::kLogLib);
        }
        copy_into(COMMON_CFG_PATH, root_ + sw_layout::kRuntimeLogDir + "/common_cfg.json");
    } catch (...) {
        // The destructor does not run when the constructor throws, so the folder is removed here.
        // The error code overload keeps a failed removal from replacing the original exception.
        std::error_code ignored;
        fs::remove_all(top_, ignored);
        throw;
    }
}

FakeInstall::~FakeInstall()
{
    std::error_code ignored;
    fs::remove_all(top_, ignored);
}

std::string FakeInstall::log_cfg_text(const std::string& log_path)
{
    nlohmann::json cfg = {{"logPath", log_path},
                          {"logFile", "divuvazov.log"},
                          {"logLevel", "INFO"},
                          {"logSize", 1048576},
                          {"backupCount", 2},
                          {"autoReload", false},
                          {"logHeaderFormat", "%time%level%file%function%line"}};
    return cfg.dump(4) + "\n";
}

std::string FakeInstall::in_tool(const std::string& relative)
{
    // Has no leading slash because write_file puts the top folder and a slash in front.
    return std::string(sw_layout::kRootName) + "/" + sw_layout::kToolDir + "/" + relative;
}

std::string FakeInstall::add_work_folder(const std::string& workspace, const std::string& name) const
{
    std::string folder = workspace + "/tools/" + name;
    copy_into(SPY_DIVUVAZOV_PATH, folder + "/" + sw_layout::kDivuvazovLib);
    const std::string cfg = folder + "/" + sw_layout::kDivuvazovLogCfg;
    fs::create_directories(fs::path(cfg).parent_path());
    std::ofstream(cfg) << log_cfg_text(folder);
    return folder;
}

std::string FakeInstall::write_file(const std::string& relative, const std::string& content) const
{
    std::string path = top_ + "/" + relative;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

}  // namespace mstest

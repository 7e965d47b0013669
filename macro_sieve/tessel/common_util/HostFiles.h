// The host's fixed files that the utilities read (the release files under
// "/etc", the tool family's "install.ini") and the command search path. They
// are settings of the process so that tests can point them at fixture trees;
// reset() restores the host's own.
#pragma once

#include <string>

namespace tessel {

class HostFiles {
public:
    // The folder that stands for "/etc".
    static const std::string& etc_dir() { return etc_dir_; }
    static std::string etc_file(const std::string& name);
    static const std::string& install_ini() { return install_ini_; }
    // ":"-separated folders searched for commands; empty: the environment's PATH.
    static const std::string& search_path() { return search_path_; }

    static void set_etc_dir(std::string folder) { etc_dir_ = std::move(folder); }
    static void set_install_ini(std::string file) { install_ini_ = std::move(file); }
    static void set_search_path(std::string folders) { search_path_ = std::move(folders); }
    static void reset();

private:
    static inline std::string etc_dir_ = "/etc";
    static inline std::string install_ini_ = "/home/workbay/workbay_conf/install.ini";
    static inline std::string search_path_;
};

}  // namespace tessel

/*
 * Joins names to the replaceable etc folder; reset() repeats the header's initial values, so
 * change both together.
 */
#include "HostFiles.h"

#include "workbaycommon/PathText.h"

namespace tessel {

std::string HostFiles::etc_file(const std::string& name)
{
    return workbaycommon::path_join(etc_dir_, name);
}

void HostFiles::reset()
{
    etc_dir_ = "/etc";
    install_ini_ = "/home/workbay/workbay_conf/install.ini";
    search_path_.clear();
}

}  // namespace tessel

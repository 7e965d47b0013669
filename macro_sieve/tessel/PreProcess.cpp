/*
 * Runs one source file through a library that is loaded at run time and driven through C calls.
 * The constructor settles the library, output and system header paths from KitConfig, which
 * therefore has to be filled beforehand. call_preprocess then creates a subject, hands it the
 * parameters, processes it and frees it. Names in customized_macros go into the white lists of the
 * shared RoadSettings, so they also reach later runs that use the same settings.
 */
#include "PreProcess.h"

#include "CStringArray.h"
#include "DivuvazovLibrary.h"
#include "KitConfig.h"
#include "model/Macro.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/PathText.h"
#include "workbaycommon/TextSplit.h"

#include <dirent.h>
#include <sys/utsname.h>

namespace tessel {

using workbaycommon::path_join;

namespace {
constexpr const char* kDivuvazovCfg = "divuvazov/conf/DivuvazovLogCfg.json";
constexpr const char* kSysInclude = "divuvazov/sysinclude";
}  // namespace

PreProcess::PreProcess(std::string filepath, std::vector<std::string> include_path_list, std::string out_path,
                       RoadSettings& settings)
    : settings_(settings),
      so_path_(KitConfig::divuvazov_lib_file),
      cft_path_(kDivuvazovCfg),
      out_path_(std::move(out_path)),
      filepath_(std::move(filepath)),
      include_path_list_(std::move(include_path_list))
{
    // Covers the case of no output folder; a folder named by the caller is not created here.
    if (out_path_.empty()) {
        out_path_ = KitConfig::divuvazov_temp_dir;
        workbaycommon::make_dirs(out_path_);
    }
    sys_include_path_list_ = sys_include_paths_of(path_join(KitConfig::tool_root_dir, kSysInclude));
}

std::string PreProcess::host_machine()
{
    struct utsname name {};
    if (::uname(&name) != 0) {
        return "";
    }
    return name.machine;
}

std::vector<std::string> PreProcess::split_customized(const std::string& text)
{
    return workbaycommon::split_at_runs(text, ';');
}

std::vector<std::string> PreProcess::sys_include_paths_of(const std::string& folder)
{
    // The folder itself goes first and is returned even when it cannot be opened. Direct
    // subfolders follow in whatever order readdir yields them.
    std::vector<std::string> paths{folder};
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return paths;
    }
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        // Both count as directories, so without this test the folder would be listed twice and its
        // parent would become an include path.
        if (name == "." || name == "..") {
            continue;
        }
        std::string sub = path_join(folder, name);
        if (workbaycommon::is_directory(sub)) {
            paths.push_back(sub);
        }
    }
    ::closedir(dir);
    return paths;
}

// Besides packing the parameters, this has a side effect: it extends the shared white lists. For
// "A;B" it adds A and then B.
PreProcess::Params PreProcess::_get_param(const std::vector<std::string>& macro_defs,
                                          const std::string& customized_macros)
{
    if (!customized_macros.empty()) {
        for (const std::string& name : split_customized(customized_macros)) {
            settings_.white_lists.add_customized(name);
        }
    }
    return Params{include_path_list_, sys_include_path_list_, macro_defs};
}

void PreProcess::set_preprocess_parameter(const DivuvazovLibrary& library, void* subject,
                                          const std::vector<std::string>& macro_defs,
                                          const std::string& customized_macros)
{
    // Has to come before the white lists are passed on below, because it may add names to them.
    Params params = _get_param(macro_defs, customized_macros);
    const model::macro::WhiteLists& lists = settings_.white_lists;

    // The arrays are named locals so that their storage outlives the call that receives the
    // pointers.
    CStringArray includes(params.include_paths);
    library.SetProjIncludePaths(subject, includes.data(), includes.count());
    // Hosts with another machine name get no system include paths from here.
    if (settings_.machine == "aarch64") {
        CStringArray sys_includes(params.sys_include_paths);
        library.SetSysIncludePaths(subject, sys_includes.data(), sys_includes.count());
    }
    CStringArray defs(params.macro_defs);
    library.SetPreDefineMacros(subject, defs.data(), defs.count());
    library.SetSrcFileName(subject, filepath_.c_str());
    library.SetOutputPath(subject, out_path_.c_str());

    CStringArray x86(lists.x86);
    library.SetWhiteList(subject, x86.data(), x86.count(), "X86");
    CStringArray arm(lists.arm);
    library.SetWhiteList(subject, arm.data(), arm.count(), "ARM");
    CStringArray other(lists.other);
    library.SetWhiteList(subject, other.data(), other.count(), "OTHERS");
}

int PreProcess::call_preprocess(const std::string& customized_macros, const std::vector<std::string>& macro_defs)
{
    const DivuvazovLibrary& library = DivuvazovLibrary::load(so_path_);
    const std::string cfg = path_join(KitConfig::tool_root_dir, cft_path_);
    void* subject = library.CreateDivuvazovSubject(cfg.c_str());
    set_preprocess_parameter(library, subject, macro_defs, customized_macros);
    int result = library.Process(subject);
    library.FreeDivuvazovSubject(subject);
    return result;
}

}  // namespace tessel

// The run side of DivuvazovParser: the user's copy, the parameter file, the
// launcher and the per-source return codes.
#include "DivuvazovParser.h"

#include "KitConfig.h"
#include "ToolLog.h"
#include "common_util/CommonUtil.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/JsonText.h"
#include "workbaycommon/PathText.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tessel {

using workbaycommon::path_dirname;
using workbaycommon::path_join;
using workbaycommon::path_normalize;
using workbaycommon::RuntimeLogConfig;

namespace {

std::string base_name(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The base name less its last extension ("a.tar.gz" -> "a.tar", ".c" -> ".c").
std::string stem_of(const std::string& path)
{
    std::string base = base_name(path);
    size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// Whether a normalised path is the normalised folder `root` or lies below it.
bool lies_under(const std::string& path, const std::string& root)
{
    // A normalised relative path has no "./" in front, so the prefix test below cannot work for
    // "."; the path must be relative and not climb up. "..a" passes, ".." and "../a" do not.
    if (root == ".") {
        return !workbaycommon::path_is_absolute(path) && path != ".." && path.compare(0, 3, "../") != 0;
    }
    // Handled apart because the last test would want a second slash: in "/tmp" the character after
    // the root is "t".
    if (root == "/") {
        return workbaycommon::path_is_absolute(path);
    }
    // The slash after the prefix keeps "/out/ab" from counting as part of "/out/a".
    return path == root || (path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

void remove_if_there(const std::string& path)
{
    // A file that is already gone is the wanted state; another failure throws, since a result left
    // behind could be taken for one of the new run.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        throw workbaycommon::OsError(errno, path);
    }
}

}  // namespace

DivuvazovParser::DivuvazovParser(std::string user_name, std::string out_path)
    : user_name_(std::move(user_name)), out_path_(std::move(out_path))
{
    if (out_path_.empty()) {
        out_path_ = KitConfig::divuvazov_temp_dir;
    }
}

std::string DivuvazovParser::get_i_file(const std::string& out_folder, const std::string& source)
{
    return path_join(out_folder, stem_of(source) + ".i");
}

std::string DivuvazovParser::get_json_file(const std::string& out_folder, const std::string& source)
{
    return path_join(out_folder, stem_of(source) + ".json");
}

void DivuvazovParser::write_json_file(const std::string& file, const nlohmann::ordered_json& content)
{
    // Bytes that are not valid UTF-8, which a file path may hold, are written as U+FFFD; with the
    // default handler dump would throw.
    const std::string text = content.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // A new file gets 0600; an earlier one keeps its mode but loses its text whole.
    workbaycommon::replace_file_atomically(file, text, 0600);
}

// Only the presence of both files counts, not their content, so the answer describes a run only if
// earlier results were removed before it.
int DivuvazovParser::get_divuvazov_return_code(const std::string& out_folder, const std::string& source)
{
    return !out_folder.empty() && workbaycommon::path_exists(get_i_file(out_folder, source)) &&
                   workbaycommon::path_exists(get_json_file(out_folder, source))
               ? 0
               : -1;
}

void DivuvazovParser::copy_divuvazov_dependency(const std::string& divuvazov_user_path)
{
    try {
        // The old copy goes only after the wait for the last task, and it must be gone before
        // fs::copy, which without an overwrite option fails on a file that already exists.
        CommonUtil::wait_last_task_complete(divuvazov_user_path);
        if (fs::exists(divuvazov_user_path)) {
            fs::remove_all(divuvazov_user_path);
        }
        // Two steps up from the library file: "/d/lib/x.so" gives "/d", so the whole folder is
        // copied and not just the library.
        const std::string installed = path_dirname(path_dirname(KitConfig::divuvazov_lib_file));
        fs::create_directories(path_dirname(divuvazov_user_path));
        fs::copy(installed, divuvazov_user_path, fs::copy_options::recursive);
        fs::copy_file(path_join({KitConfig::root_dir, "bin", program_name}),
                      path_join(divuvazov_user_path, program_name));
    } catch (const std::exception& error) {
        tool_log(RuntimeLogConfig::ERROR, "Failed to copy configuration file of divuvazov. Except: %s",
                 {error.what()});
    }
}

std::string DivuvazovParser::workspace() const
{
    return path_normalize(CommonUtil::get_customize_path().get_workspace_path(user_name_));
}

// After the launcher, each option shares one string with its value, as in "-w name"; "-s" takes
// two folders with a comma between them. do_exclude_divuvazov adds "-f" once the parameter file is
// written.
std::vector<std::string> DivuvazovParser::get_divuvazov_parameters(const std::string& worker,
                                                                   const std::string& divuvazov_user_path,
                                                                   const std::string& scan_type) const
{
    const std::string space = workspace();
    return {
        KitConfig::CHANGE_USER_BIN,
        std::string("-t ") + divuvazov,
        "-b " + divuvazov_user_path + "/" + program_name,
        "-w " + worker,
        "-s " + path_join(space, scan_type) + "," + path_join(space, "tools"),
        "-k " + path_join(path_dirname(divuvazov_user_path), "abort_task"),
        "-m " + space,
    };
}

std::string DivuvazovParser::output_folder(const std::string& workspace, const std::string& scan_type,
                                           const std::string& source) const
{
    // Both sides are resolved lexically first, so a ".." in the source can
    // neither hide the task prefix nor carry the folder above the root.
    const std::string task = path_normalize(path_join(workspace, scan_type));
    std::string relative = path_normalize(source);
    // Strips the task folder only at a folder boundary: with the task "/w/src", "/w/src/x/a.c"
    // leaves "/x/a.c" while "/w/src2/a.c" stays whole. The last test covers the task "/".
    if (relative.compare(0, task.size(), task) == 0 &&
        (relative.size() == task.size() || relative[task.size()] == '/' || task.back() == '/')) {
        relative = relative.substr(task.size());
    }
    // With the root "/out", "/x/a.c" becomes "x/a.c" and the folder "/out/x/a.c". If nothing but
    // slashes is left, find_first_not_of returns npos and erase empties the text.
    relative.erase(0, relative.find_first_not_of('/'));
    const std::string root = path_normalize(out_path_);
    const std::string folder = path_normalize(path_join(root, relative));
    // A relative source can still climb out: "../a.c" joined to "/out" resolves to "/a.c".
    if (!lies_under(folder, root)) {
        throw std::runtime_error("The output folder of '" + source + "' would lie outside the output root '" +
                                 out_path_ + "'");
    }
    return folder;
}

void DivuvazovParser::remove_earlier_results(const DivuvazovTask& task) const
{
    for (const auto& [source, folder] : task.outpath_dict) {
        if (folder.empty()) {
            continue;  // a source without an output folder of its own
        }
        remove_if_there(get_i_file(folder, source));
        remove_if_there(get_json_file(folder, source));
    }
}

// The copy comes first because it replaces the folder that the parameter file is written to. The
// loop then fills outpath_dict, which remove_earlier_results walks, and the launcher starts only
// after removal and writing have both succeeded. Failures of these steps are logged, not thrown.
void DivuvazovParser::do_exclude_divuvazov(DivuvazovTask& task) const
{
    copy_divuvazov_dependency(task.divuvazov_user_path);
    std::vector<std::string> arguments =
        get_divuvazov_parameters(task.worker, task.divuvazov_user_path, task.work_temp_dir);

    const std::string space = workspace();
    nlohmann::ordered_json entries = nlohmann::ordered_json::object();
    for (const DivuvazovTask::SourceParams& params : task.previson_params) {
        std::string folder;
        try {
            folder = output_folder(space, task.work_temp_dir, params.source);
        } catch (const std::exception& error) {
            // The source is left out of the run; its empty folder reads as -1.
            tool_log(RuntimeLogConfig::ERROR, "Failed to set the output folder. Except: %s", {error.what()});
            task.outpath_dict[params.source].clear();
            continue;
        }
        task.outpath_dict[params.source] = folder;
        // The elements go by position: source, include paths, macros, workspace, scan type, output
        // folder, and a seventh only when customised macros are set. A source listed twice keeps
        // one entry, the later one.
        nlohmann::ordered_json entry = {params.source, params.include_path, params.macro_define,
                                        space,         task.work_temp_dir,  folder};
        if (!KitConfig::CUSTOMIZED_MACROS.empty()) {
            entry.push_back(KitConfig::CUSTOMIZED_MACROS);
        }
        entries[params.source] = std::move(entry);
    }
    const std::string parameter_file = path_join(task.divuvazov_user_path, parameter_file_name);
    try {
        remove_earlier_results(task);
        write_json_file(parameter_file, entries);
    } catch (const std::exception& error) {
        tool_log(RuntimeLogConfig::ERROR, "Failed to prepare the divuvazov run. Except: %s", {error.what()});
        return;
    }
    arguments.push_back("-f " + parameter_file);
    std::string joined;
    for (const std::string& argument : arguments) {
        joined += (joined.empty() ? "" : " ") + argument;
    }
    tool_log(RuntimeLogConfig::DEBUG, "bin command -:%s", {joined});
    CommonUtil::process_user_change(arguments, user_name_);
}

// Removes the whole output root with the results of all sources in it, so they have to be read
// before this call.
void DivuvazovParser::preprocess_clear() const
{
    CommonUtil::remove_dir(out_path_);
}

}  // namespace tessel

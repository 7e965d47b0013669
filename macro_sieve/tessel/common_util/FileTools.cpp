// CommonUtil: files and folders of a scan, their sizes, and waiting for an
// earlier task's folder to go.
#include "CommonUtil.h"

#include "HostFiles.h"
#include "tessel/KitConfig.h"
#include "tessel/ToolLog.h"
#include "workbaycommon/ChildProcess.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/JsonText.h"
#include "workbaycommon/PathText.h"
#include "workbaycommon/TextSplit.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tessel {

using workbaycommon::path_join;
using workbaycommon::RuntimeLogConfig;

namespace {

// "a/b.c" gives "b.c", a path without a slash is returned whole, and one ending in a slash gives
// "".
std::string base_name(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string CommonUtil::get_tool_path()
{
    return KitConfig::scan_temp_dir;
}

std::pair<std::string, std::string> CommonUtil::abs_filename_with_ext(const std::string& file)
{
    // A folder or a missing file gives two empty strings instead of an error.
    if (!workbaycommon::is_regular_file(file)) {
        return {"", ""};
    }
    // A relative name is resolved against the current folder before it is split: "a.c" in "/w"
    // gives "/w" and "a.c".
    std::string absolute = workbaycommon::path_normalize(fs::absolute(file).string());
    return {workbaycommon::path_dirname(absolute), base_name(absolute)};
}

void CommonUtil::clean_work_directory(const std::string& task_type)
{
    std::string own;
    std::string other;
    if (task_type == "binary_scan") {
        own = "package";
        other = "packagerebuild";
    } else if (task_type == "refactoring") {
        own = "packagerebuild";
        other = "package";
    } else {
        return;
    }
    const std::string scan = KitConfig::scan_temp_dir;
    // The two task types share the scan folder. For "binary_scan", an existing "packagerebuild"
    // belongs to the other task, so only "package" is removed; without it the whole scan folder
    // goes. "refactoring" works the other way round, and another task type has already returned
    // without removing anything.
    remove_dir(workbaycommon::is_directory(path_join(scan, other)) ? path_join(scan, own) : scan);
}

std::string CommonUtil::create_dir(const std::string& file)
{
    std::string beside = workbaycommon::path_dirname(file);
    // A bare file name has no folder part, and access() would fail on an empty path.
    if (beside.empty()) {
        beside = ".";
    }
    const std::string name = "unpack-" + escape_character(base_name(file));
    // The folder goes beside the file when the real user may write there, else into the scan
    // folder, so callers must use the returned path and not derive it from the file.
    const std::string base = ::access(beside.c_str(), W_OK) == 0 ? beside : KitConfig::scan_temp_dir;
    const std::string folder = path_join(base, name);
    workbaycommon::make_dirs(folder);
    return folder;
}

void CommonUtil::remove_dir(const std::string& folder)
{
    // The error code overload keeps a missing or undeletable folder from throwing. A symbolic link
    // is removed itself, and its target stays.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void CommonUtil::remove_file(const std::string& file)
{
    std::error_code ignored;
    // The status is taken without following links, so a link to a folder is removed like a file
    // while a real folder is left alone.
    if (!fs::is_directory(fs::symlink_status(file, ignored))) {
        fs::remove(file, ignored);
    }
}

long long CommonUtil::get_dir_size(const std::string& folder)
{
    // The "--" keeps a folder name that begins with "-" from being read as an option. With "-b" du
    // prints bytes and then the path, so "4096 /w" yields 4096 from the first word.
    workbaycommon::ChildResult run = workbaycommon::run_child({"du", "--max-depth", "0", "-b", "--", folder},
                                                              std::chrono::seconds(TIMEOUT), HostFiles::search_path());
    std::vector<std::string> words = workbaycommon::split_words(run.out);
    if (run.started && !run.timed_out && run.status == 0 && !words.empty()) {
        try {
            return std::stoll(words.front());
        } catch (const std::exception&) {
        }
    }
    // Reached also when the command succeeded but its first word is no number; the text is then
    // whatever the command wrote to its error stream. The returned 0 looks the same as that of a
    // failure to start.
    std::string why = !run.started ? run.error : run.timed_out ? "time-out" : run.err;
    tool_log(RuntimeLogConfig::WARNING, "Failed to obtain the directory size. Except:%s.", {why});
    return 0;
}

long long CommonUtil::get_file_or_dir_size(const std::string& path)
{
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        return static_cast<long long>(fs::file_size(path, error));
    }
    long long total = 0;
    // The walk counts the bytes of regular files only, without links and without the folders' own
    // sizes, so its total can differ from that of get_dir_size. An error ends the walk, and the
    // sum reached so far is still returned after the warning.
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        if (it->is_regular_file(ignored) && !it->is_symlink(ignored)) {
            total += static_cast<long long>(it->file_size(ignored));
        }
    }
    if (error) {
        tool_log(RuntimeLogConfig::WARNING, "Failed to obtain the directory size. Except:%s.", {error.message()});
    }
    return total;
}

std::string CommonUtil::read_file_contents(const std::string& file)
{
    try {
        // Invalid UTF-8 is dropped before the text is returned, so it may be shorter than the
        // file.
        return workbaycommon::drop_invalid_utf8(workbaycommon::read_text_file(file));
    } catch (const std::exception& error) {
        tool_log(RuntimeLogConfig::WARNING, "Except:%s.", {error.what()});
        return "";
    }
}

std::string CommonUtil::get_file_path_in_rpm_or_deb(const std::string& path)
{
    std::vector<std::string> parts = workbaycommon::split_text(path, '/');
    // Searching from the end makes the innermost package count: "/a/x.rpm/b/y.deb/c/d" gives
    // "/c/d". A path that ends at the package gives "", and one without a package comes back
    // unchanged. A part that is only ".rpm" does not count as a package.
    for (size_t i = parts.size(); i-- > 0;) {
        const std::string& part = parts[i];
        auto ends_with = [&part](std::string_view end) {
            return part.size() > end.size() && part.compare(part.size() - end.size(), end.size(), end) == 0;
        };
        if (ends_with(".rpm") || ends_with(".deb")) {
            std::string below;
            for (size_t j = i + 1; j < parts.size(); ++j) {
                below += "/" + parts[j];
            }
            return below;
        }
    }
    return path;
}

std::string CommonUtil::get_upgrade_file(const std::string& folder, const std::string& prefix,
                                         const std::string& suffix)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        // The length test keeps prefix and suffix from overlapping and the second comparison from
        // starting before the name: "tool-" with ".tar.gz" needs at least 12 characters.
        if (entry.is_regular_file(error) && name.size() >= prefix.size() + suffix.size() &&
            name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            names.push_back(name);
        }
    }
    if (names.empty()) {
        return "";
    }
    // Folder order is unspecified, so the smallest name is taken to make the choice repeatable.
    // Names compare as text, not as versions: "t-10.tar.gz" comes before "t-9.tar.gz".
    return path_join(folder, *std::min_element(names.begin(), names.end()));
}

void CommonUtil::wait_last_task_complete(const std::string& folder)
{
    // Returns at once when the folder is absent, and after five waits even if it still exists; the
    // caller is not told which.
    for (int i = 0; i < 5 && workbaycommon::path_exists(folder); ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

}  // namespace tessel

/*
 * Include search, makefile targets and MAKEFILE_LIST.
 */
#include "eval/makefile_files.h"

#include "base/constant.h"
#include "base/path_text.h"
#include "eval/make_context.h"
#include "read/glob.h"

namespace recipe_loom {

namespace {

// Resolves include names to files and records makefiles in the shared context. Both searches test
// an absolute name by itself; any other name is tried in each include folder in turn, the folder
// first made absolute against the work folder. The recording functions then change the target info
// and the global variables. Folders are not files here, so a matching folder never ends a search.
bool is_file(std::string_view path) { return path_exists("", path) && !is_folder("", path); }

}  // namespace

std::vector<std::string> find_included_files(MakeContext& context, std::string_view name)
{
    if (is_absolute_path(name)) {
        return is_file(name) ? std::vector<std::string>{std::string(name)} : std::vector<std::string>{};
    }
    for (const std::string& folder : context.file_search_info.include_dirs) {
        std::string base = absolute_path(context.work_dir(), folder);
        std::vector<std::string> files;
        for (const std::string& found : glob(base, name)) {
            std::string path = normalize_path(join_path(base, found));
            if (is_file(path)) {
                files.push_back(std::move(path));
            }
        }
        // A folder's matches are returned together and later folders are not looked at; matches
        // that are all folders leave the list empty, and the search goes on.
        if (!files.empty()) {
            return files;
        }
    }
    return {};
}

bool names_included_folder(MakeContext& context, std::string_view name)
{
    if (is_absolute_path(name)) {
        return is_folder("", name);
    }
    for (const std::string& folder : context.file_search_info.include_dirs) {
        if (is_folder(absolute_path(context.work_dir(), folder), name)) {
            return true;
        }
    }
    return false;
}

void add_makefile_as_target(MakeContext& context, const std::string& target_name,
                            const std::optional<std::string>& file_name, bool is_ignorable)
{
    TargetInfo& info = context.target_info;
    std::shared_ptr<Target> target = info.get_target_shared(target_name);
    if (!target) {
        // The global variables are handed over by address, so they must outlive the target.
        info.add_target(std::make_shared<Target>(target_name, file_name, &context.global_variables()));
        target = info.get_target_shared(target_name);
        if (!target) {
            return;
        }
    }
    // Set for an existing target too, so the latest call decides whether it is ignorable.
    target->target_cfg.is_makefile = true;
    target->target_cfg.is_ignorable = is_ignorable;
    info.makefile_target_list.push_front(std::move(target));
}

void setup_makefile_list_var(MakeContext& context, std::string_view target_name)
{
    VariableList& global = context.global_variables();
    Variable* list = global.get_var(kMakefileList);
    // Created on first use, with origin file and an empty value.
    if (list == nullptr) {
        global.add_var(std::make_shared<Variable>(std::string(kMakefileList), std::string(), false, Origin::file));
        list = global.get_var(kMakefileList);
    }
    list->append_value(" ");
    list->append_value(target_name);
}

}  // namespace recipe_loom

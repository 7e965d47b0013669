/*
 * Building the record of one makefile run from the target table, and
 * handing it to the numbered-file writer.
 */
#include "json_tool/makefile_targets_dict.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "json_tool/json_output_file.h"
#include "json_tool/recipe_sources.h"
#include "json_tool/source_suffix.h"
#include "log/make_logger.h"
#include "make_context/make_context.h"
#include "utils/path_text.h"
#include "utils/text.h"
#include "variable/secret_names.h"

namespace recipe_loom {

namespace {

using Json = nlohmann::ordered_json;

// The "Targets" and "SourceFiles" lists as they grow, each record once.
class TargetRecords {
public:
    explicit TargetRecords(const std::string& work_dir) : work_dir_(work_dir) {}

    // The record of (target, makefile), added when new.
    Json& record(const std::string& target, const std::string& makefile)
    {
        // The line end keeps the two parts apart: ("ab", "c") and ("a", "bc") would otherwise
        // share the key "abc".
        std::string key = target + '\n' + makefile;
        auto it = index_.find(key);
        if (it != index_.end()) {
            return records_[it->second];
        }
        Json entry;
        entry["target"] = target;
        entry["type"] = "makefile";
        entry["makefile"] = makefile;
        entry["makedir"] = work_dir_;
        entry["info"] = Json::array();
        // The size before the push is the position the new record will take, so this must come
        // before push_back.
        index_.emplace(std::move(key), records_.size());
        records_.push_back(std::move(entry));
        // The reference points into records_, and adding another record may move them all, so use
        // it before the next call of record().
        return records_.back();
    }

    void add_source_file(const std::string& path, bool generated = false)
    {
        // The first call for a path settles its "generated" value; later calls change nothing.
        if (!source_names_.insert(path).second) {
            return;
        }
        Json entry;
        entry["type"] = "sourceFile";
        entry["name"] = path;
        entry["generated"] = generated;
        source_files_.push_back(std::move(entry));
    }

    // The lists, handed over without a copy.
    Json take_targets() { return Json(std::move(records_)); }
    Json take_source_files() { return Json(std::move(source_files_)); }

private:
    // A reference, not a copy: the string passed in must outlive this object.
    const std::string& work_dir_;
    std::vector<Json> records_;
    // Holds positions rather than pointers, which stay right when records_ grows and moves.
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<Json> source_files_;
    std::unordered_set<std::string> source_names_;
};

// The recorded sub-lines joined by one blank, one leading "@" removed.
std::string command_text(const Command& command)
{
    std::string text = join_words(command.command_expand, " ");
    // Removes one sign from the start of the joined text only: "@@echo a" becomes "@echo a", and
    // an "@" that opens a later sub-line stays.
    if (!text.empty() && text.front() == '@') {
        text.erase(0, 1);
    }
    return text;
}

Json line_span(const Command& command)
{
    return Json::array({command.location.start_line, command.location.end_line});
}

Json variables_object(const VariableList& variables)
{
    Json object = Json::object();
    variables.for_each([&](const Variable& variable) {
        Json record = variable.get_var_dict();
        // The variable stays listed, but both fields are blanked, as the original text can show
        // the value just as well as the expanded one.
        if (is_withheld(variable)) {
            record["var_val"] = "";
            record["org_value"] = "";
        }
        object[variable.name()] = std::move(record);
    });
    return object;
}

}  // namespace

MakefileTargetsDict::MakefileTargetsDict(MakeContext& context, std::string dump_json_dir, std::string source_dir,
                                         int make_level)
    : context_(context),
      dump_json_dir_(std::move(dump_json_dir)),
      source_dir_(std::move(source_dir)),
      make_level_(make_level)
{
}

// Takes the last makefile in the list, made absolute against the work folder. Gives nullopt, with
// a warning, when the list is empty, its last entry is null or the file does not exist. Building
// and dumping each call it, so either step can end here.
std::optional<std::string> MakefileTargetsDict::makefile_path() const
{
    const auto& makefiles = context_.target_info.makefile_target_list;
    if (!makefiles.empty() && makefiles.back()) {
        std::string path = absolute_path(context_.work_dir(), makefiles.back()->name);
        if (path_exists("", path)) {
            return path;
        }
    }
    MAKE_LOG_WARNING("Makefile_path is empty in dump_targets_in_one_makefile.");
    return std::nullopt;
}

std::optional<nlohmann::ordered_json> MakefileTargetsDict::build_targets_object() const
{
    MAKE_LOG_INFO("Summarizes data of all targets in a Makefile.");
    std::optional<std::string> run_makefile = makefile_path();
    if (!run_makefile) {
        return std::nullopt;
    }
    const std::string& work_dir = context_.work_dir();
    TargetRecords records(work_dir);
    bool makefile_updated = false;
    // Pointers into the target table, used again after the walk; the table must not change in
    // between.
    std::vector<const Target*> updated;

    context_.target_info.targets.for_each([&](const Target& target) {
        if (!target.target_context.is_updated) {
            return;
        }
        // Noted before the name checks below, so a target that gets no record here can still be
        // listed as a source file later.
        updated.push_back(&target);
        makefile_updated = makefile_updated || target.target_cfg.is_makefile;
        // A target that looks like a source gets its absolute path, so it shares a record with the
        // same file found in a recipe: in /w, "src/a.c" becomes "/w/src/a.c", while "all" stays
        // "all".
        std::string name = has_source_suffix(target.name) ? absolute_path(work_dir, target.name) : target.name;
        std::string makefile = target.makefile_name && !target.makefile_name->empty()
                                   ? absolute_path(work_dir, *target.makefile_name)
                                   : *run_makefile;
        if (name.empty() || makefile.empty()) {
            return;
        }
        for (const auto& rule : target.rules) {
            // Collected apart from the target's own record, because the record() calls for sources
            // below may add records and move that one.
            Json info = Json::array();
            for (const auto& command : rule->commands) {
                std::string text = command_text(*command);
                std::string line_makefile = normalize_path(command->location.file_name);
                Json entry;
                entry["command"] = text;
                entry["line"] = line_span(*command);
                entry["command_org"] = command->command_str;
                entry["makefile"] = line_makefile;
                for (const std::string& sub_line : command->command_expand) {
                    // Each sub-line starts again from the work folder, so a "cd" in one does not
                    // carry over to the next, just as make by default gives each recipe line its
                    // own shell.
                    for (const std::string& source : search_source_files(sub_line, work_dir)) {
                        records.add_source_file(source);
                        Json source_entry;
                        source_entry["command"] = text;
                        source_entry["command_org"] = command->command_str;
                        source_entry["line"] = line_span(*command);
                        source_entry["makefile"] = line_makefile;
                        records.record(source, line_makefile)["info"].push_back(std::move(source_entry));
                    }
                }
                info.push_back(std::move(entry));
            }
            // Runs for a rule without commands too, so its target still gets a record, with an
            // empty "info" if nothing else adds to it. Rules with the same name and makefile add
            // to one record.
            Json& own = records.record(name, makefile);
            for (auto& entry : info) {
                own["info"].push_back(std::move(entry));
            }
        }
    });

    // Comes after the walk, so a file already found in a recipe keeps its entry, marked as not
    // generated.
    for (const Target* target : updated) {
        if (target->target_cfg.is_makefile || !has_source_suffix(target->name)) {
            continue;
        }
        // The file the search found for the target (through vpath), or its
        // name; a source that a recipe of the build makes is listed also
        // when a dry run did not make it.
        std::string path = absolute_path(work_dir, target->found_path());
        bool made_by_recipe = std::any_of(target->rules.begin(), target->rules.end(),
                                          [](const auto& rule) { return !rule->commands.empty(); });
        bool exists = path_exists("", path);
        // An existing file is listed with "generated" false, and a missing one that some rule has
        // commands for with true; a missing one without commands is left out.
        if (exists || made_by_recipe) {
            records.add_source_file(path, !exists);
        }
    }

    Json object;
    object["Targets"] = records.take_targets();
    object["SourceFiles"] = records.take_source_files();
    Json makefiles = Json::array();
    // Lists at most one makefile, that of the run, however many makefile targets were updated.
    if (makefile_updated) {
        Json entry;
        entry["type"] = "sourceFile";
        entry["name"] = *run_makefile;
        entry["generated"] = false;
        makefiles.push_back(std::move(entry));
    }
    object["MakeFiles"] = std::move(makefiles);
    object["variables"] = variables_object(context_.variables_info.variables);
    return object;
}

std::optional<std::string> MakefileTargetsDict::dump_targets_in_one_makefile()
{
    std::optional<Json> object = build_targets_object();
    if (!object) {
        return std::nullopt;
    }
    return dump_targets(*object);
}

std::optional<std::string> MakefileTargetsDict::dump_targets(const nlohmann::ordered_json& object)
{
    std::string temp_dir = join_path(dump_json_dir_, kJsonTempDir);
    make_folders(temp_dir);
    std::optional<std::string> path = makefile_path();
    if (!path) {
        return std::nullopt;
    }
    const std::string& work_dir = context_.work_dir();
    std::string placed;
    // The character after the prefix must be "/", so that with work folder /w/app the path
    // /w/app/sub/Makefile is placed at sub/Makefile, while /w/application/Makefile is not taken to
    // be inside it.
    if (path->size() > work_dir.size() && path->compare(0, work_dir.size(), work_dir) == 0
        && ((*path)[work_dir.size()] == '/' || work_dir == "/")) {
        // The root folder already ends in "/", so one character is cut; size plus one would also
        // take the first letter of the name.
        placed = path->substr(work_dir == "/" ? 1 : work_dir.size() + 1);
    } else {
        // Outside the work folder the whole path is kept below the output folder, without its
        // leading "/": /x/Makefile goes to x/Makefile.
        placed = path->substr(1);
    }
    std::string folder = temp_dir;
    std::string_view sub_folder = folder_part(placed);
    // Empty when the makefile lies directly in the work folder; its record then goes straight into
    // the temporary folder.
    if (!sub_folder.empty()) {
        folder = join_path(temp_dir, sub_folder);
    }
    make_folders(folder);
    return write_numbered_json(folder, file_part(placed), object);
}

}  // namespace recipe_loom

/*
 * Building the record of one makefile run from the target table, written
 * as it is made (json_writer.h), and handing it to the numbered-file
 * writer.
 */
#include "export/makefile_targets_dict.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/make_logger.h"
#include "base/path_text.h"
#include "base/text.h"
#include "eval/make_context.h"
#include "eval/secret_names.h"
#include "export/json_output_file.h"
#include "export/json_writer.h"
#include "export/recipe_sources.h"
#include "export/source_suffix.h"

namespace recipe_loom {

namespace {

// One entry of a record's "info" list: a recipe line of the target, or of
// a target whose line names the record's source file (its keys come in
// another order).
struct LineInfo {
    bool names_source = false;
    std::string command;
    // Points at the text inside the target table's Command, so the table must stay unchanged while
    // the records are in use; write_record builds and writes them within one call.
    const std::string* command_org = nullptr;
    int first_line = 0;
    int last_line = 0;
    std::string makefile;
};

// The target and makefile together identify a record. Its info grows as further rules, or further
// recipe lines naming the same source, are met.
struct TargetRecord {
    std::string target;
    std::string makefile;
    std::vector<LineInfo> info;
};

struct SourceFile {
    std::string name;
    // True for a source that is listed because a recipe makes it although the file does not exist.
    bool generated = false;
};

// The "Targets" and "SourceFiles" lists as they grow, each record once.
class TargetRecords {
public:
    // The record of (target, makefile), added when new.
    TargetRecord& record(const std::string& target, const std::string& makefile)
    {
        // The newline keeps the two parts apart, so that ("ab", "c") and ("a", "bc") do not share
        // a key.
        std::string key = target + '\n' + makefile;
        auto it = index_.find(key);
        if (it != index_.end()) {
            return records_[it->second];
        }
        // The index stores positions rather than pointers because records_ moves its elements when
        // it grows. For the same reason a reference returned from here holds only until the next
        // call that adds a record.
        index_.emplace(std::move(key), records_.size());
        records_.push_back(TargetRecord{target, makefile, {}});
        return records_.back();
    }

    void add_source_file(const std::string& path, bool generated = false)
    {
        // The first call for a path decides its place in the list and its generated flag; later
        // calls with the same path change nothing.
        if (!source_names_.insert(path).second) {
            return;
        }
        source_files_.push_back(SourceFile{path, generated});
    }

    const std::vector<TargetRecord>& targets() const { return records_; }
    const std::vector<SourceFile>& source_files() const { return source_files_; }

private:
    std::vector<TargetRecord> records_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<SourceFile> source_files_;
    std::unordered_set<std::string> source_names_;
};

// The commands of a recipe line, one per recorded sub-line that holds
// more than white space (a line make -n prints as several lines is as
// many commands), one leading "@" removed; a line that expanded to
// nothing has none (make -n prints nothing for it); one that never ran
// has one empty command.
std::vector<std::string> command_texts(const Command& command)
{
    std::vector<std::string> texts;
    for (const std::string& sub_line : command.command_expand) {
        std::string_view text = sub_line;
        // Trimming serves only this test. The text keeps its leading blanks, so an "@" is removed
        // only when it is the very first character: "@echo hi" becomes "echo hi", while " @echo
        // hi" stays as it is. The test also ensures that front() has a character to read.
        if (trim(text).empty()) {
            continue;
        }
        if (text.front() == '@') {
            text.remove_prefix(1);
        }
        texts.emplace_back(text);
    }
    // The empty command keeps a line that never ran in the record, because the caller makes one
    // entry per returned text and would otherwise lose its command_org and line span.
    if (texts.empty() && !command.is_expanded) {
        texts.emplace_back();
    }
    return texts;
}

void write_line_span(JsonWriter& out, const LineInfo& info)
{
    out.key("line");
    out.begin_array();
    out.value(info.first_line);
    out.value(info.last_line);
    out.end_array();
}

// A line that names a source gives command, command_org, line, makefile; a target's own line gives
// command, line, command_org, makefile. Both hold the same keys, and only the order differs.
void write_info(JsonWriter& out, const LineInfo& info)
{
    out.begin_object();
    out.key("command");
    out.value(info.command);
    if (info.names_source) {
        out.key("command_org");
        out.value(*info.command_org);
        write_line_span(out, info);
    } else {
        write_line_span(out, info);
        out.key("command_org");
        out.value(*info.command_org);
    }
    out.key("makefile");
    out.value(info.makefile);
    out.end_object();
}

void write_source_file(JsonWriter& out, const std::string& name, bool generated)
{
    out.begin_object();
    out.key("type");
    out.value("sourceFile");
    out.key("name");
    out.value(name);
    out.key("generated");
    out.value(generated);
    out.end_object();
}

// The variables, with the values of the secrets that the run used masked
// where another variable holds them (one that copied a secret, the one
// that carries the command-line variables to the sub-makes).
void write_variables(JsonWriter& out, const MakeContext& context)
{
    // Collects the values to mask from the command-line variables and from the secrets used in the
    // run, before the first variable is written, so that the order of the variables does not
    // matter.
    WithheldValues masked(&context.variables_info.commandline_vars);
    masked.merge(context.secrets_used);
    masked.note_carried();
    out.begin_object();
    context.variables_info.variables.for_each([&](const Variable& variable) {
        out.key(variable.name());
        // With nothing to mask a null pointer is passed, and the values are then written
        // unchanged.
        write_variable_record(out, variable, is_withheld(variable), masked.empty() ? nullptr : &masked);
    });
    out.end_object();
}

}  // namespace

void write_variable_record(JsonWriter& out, const Variable& variable, bool withheld, const WithheldValues* masked)
{
    out.begin_object();
    out.key("var_name");
    out.value(variable.name());
    out.key("var_val");
    // Withholding wins over masking: a withheld variable gets empty texts even when a mask is
    // given.
    if (masked != nullptr && !withheld) {
        out.value(masked->mask(variable.value()));
        out.key("org_value");
        out.value(masked->mask(variable.org_value));
    } else {
        out.value(withheld ? std::string_view() : std::string_view(variable.value()));
        out.key("org_value");
        out.value(withheld ? std::string_view() : std::string_view(variable.org_value));
    }
    out.key("line_num");
    // The two optional fields differ when absent: a missing line number is written as an empty
    // string, a missing makefile as null.
    if (variable.line_num) {
        out.begin_array();
        out.value(variable.line_num->first);
        out.value(variable.line_num->second);
        out.end_array();
    } else {
        out.value("");
    }
    out.key("makefile");
    if (variable.makefile) {
        out.value(*variable.makefile);
    } else {
        out.null();
    }
    out.end_object();
}

// The context is kept by reference and must outlive this object; the strings are taken over.
MakefileTargetsDict::MakefileTargetsDict(MakeContext& context, std::string dump_json_dir, std::string source_dir,
                                         int make_level)
    : context_(context),
      dump_json_dir_(std::move(dump_json_dir)),
      source_dir_(std::move(source_dir)),
      make_level_(make_level)
{
}

std::optional<std::string> MakefileTargetsDict::makefile_path() const
{
    const auto& makefiles = context_.target_info.makefile_target_list;
    // The makefile is taken from the back of the list. An empty list, a null last entry and a file
    // that does not exist all end in the warning and no path.
    if (!makefiles.empty() && makefiles.back()) {
        std::string path = absolute_path(context_.work_dir(), makefiles.back()->name);
        if (path_exists("", path)) {
            return path;
        }
    }
    MAKE_LOG_WARNING("Makefile_path is empty in dump_targets_in_one_makefile.");
    return std::nullopt;
}

// Works in two stages: the updated targets are first gathered into TargetRecords, and only then is
// the JSON written. A source's record can still gain lines from a later target, so no record is
// complete before all targets have been visited.
void MakefileTargetsDict::write_record(JsonWriter& out, const std::string& run_makefile) const
{
    const std::string& work_dir = context_.work_dir();
    TargetRecords records;
    bool makefile_updated = false;
    std::vector<const Target*> updated;

    context_.target_info.targets.for_each([&](const Target& target) {
        if (!target.target_context.is_updated) {
            return;
        }
        updated.push_back(&target);
        makefile_updated = makefile_updated || target.target_cfg.is_makefile;
        // Targets with a source suffix are recorded under their absolute path, the others under
        // the name the makefile uses.
        std::string name = has_source_suffix(target.name) ? absolute_path(work_dir, target.name) : target.name;
        std::string makefile = target.makefile_name && !target.makefile_name->empty()
                                   ? absolute_path(work_dir, *target.makefile_name)
                                   : run_makefile;
        if (name.empty() || makefile.empty()) {
            return;
        }
        // A target without rules gets no record here, one whose rules have no commands gets a
        // record with an empty info list, and several rules of one target add to the same record.
        for (const auto& rule : target.rules) {
            std::vector<LineInfo> info;
            for (const auto& command : rule->commands) {
                LineInfo entry;
                entry.command_org = &command->command_str;
                entry.first_line = command->location.start_line;
                entry.last_line = command->location.end_line;
                entry.makefile = normalize_path(command->location.file_name);
                // One recipe line can give several texts, which share the entry's original
                // command, line span and makefile; only the command is replaced in each round.
                for (std::string& text : command_texts(*command)) {
                    entry.command = std::move(text);
                    // A command naming two sources adds one entry to each source's record and a
                    // single entry to the target's own. The source records are filed under the
                    // makefile that holds the recipe line, which may differ from the target's
                    // makefile.
                    for (const std::string& source : search_source_files(entry.command, work_dir)) {
                        records.add_source_file(source);
                        LineInfo source_entry = entry;
                        source_entry.names_source = true;
                        records.record(source, entry.makefile).info.push_back(std::move(source_entry));
                    }
                    // Copied, not moved, because the next text reuses the entry's other fields.
                    info.push_back(entry);
                }
            }
            // Looked up only after the commands are done, which puts newly added source records
            // ahead of the target's own. An earlier reference could also be invalidated when the
            // loop above adds records.
            TargetRecord& own = records.record(name, makefile);
            for (auto& entry : info) {
                own.info.push_back(std::move(entry));
            }
        }
    });

    // Runs after the first pass, so sources named in recipe lines come first in the list and keep
    // the flag they were given there.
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
        // An existing file is listed as not generated, a missing one with a recipe as generated,
        // and a missing one without a recipe is left out.
        if (exists || made_by_recipe) {
            records.add_source_file(path, !exists);
        }
    }

    out.begin_object();
    out.key("Targets");
    out.begin_array();
    for (const TargetRecord& record : records.targets()) {
        out.begin_object();
        out.key("target");
        out.value(record.target);
        out.key("type");
        out.value("makefile");
        out.key("makefile");
        out.value(record.makefile);
        out.key("makedir");
        out.value(work_dir);
        out.key("info");
        out.begin_array();
        for (const LineInfo& info : record.info) {
            write_info(out, info);
        }
        out.end_array();
        out.end_object();
    }
    out.end_array();
    out.key("SourceFiles");
    out.begin_array();
    for (const SourceFile& source : records.source_files()) {
        write_source_file(out, source.name, source.generated);
    }
    out.end_array();
    out.key("MakeFiles");
    out.begin_array();
    // However many makefile targets were updated, the list holds one entry, the run's own
    // makefile.
    if (makefile_updated) {
        write_source_file(out, run_makefile, false);
    }
    out.end_array();
    out.key("variables");
    write_variables(out, context_);
    out.end_object();
}

std::optional<std::string> MakefileTargetsDict::build_targets_object() const
{
    MAKE_LOG_INFO("Summarizes data of all targets in a Makefile.");
    std::optional<std::string> run_makefile = makefile_path();
    if (!run_makefile) {
        return std::nullopt;
    }
    // Without a sink the writer keeps the whole text in memory until take() hands it over.
    JsonWriter out;
    write_record(out, *run_makefile);
    return out.take();
}

std::optional<std::string> MakefileTargetsDict::dump_targets_in_one_makefile()
{
    MAKE_LOG_INFO("Summarizes data of all targets in a Makefile.");
    std::optional<std::string> run_makefile = makefile_path();
    if (!run_makefile) {
        return std::nullopt;
    }
    return dump_targets(*run_makefile);
}

std::string MakefileTargetsDict::dump_targets(const std::string& run_makefile)
{
    std::string temp_dir = join_path(dump_json_dir_, kJsonTempDir);
    make_folders(temp_dir);
    const std::string& work_dir = context_.work_dir();
    std::string placed;
    // The character after the prefix must be a slash, so that a sibling folder does not match.
    // With the work folder "/w/app", "/w/app/sub/Makefile" gives "sub/Makefile", but
    // "/w/app2/Makefile" has a "2" there and takes the other branch. The root folder already ends
    // in its slash, so only one character is cut.
    if (run_makefile.size() > work_dir.size() && run_makefile.compare(0, work_dir.size(), work_dir) == 0
        && (run_makefile[work_dir.size()] == '/' || work_dir == "/")) {
        placed = run_makefile.substr(work_dir == "/" ? 1 : work_dir.size() + 1);
    } else {
        // A makefile outside the work folder keeps its full path less the leading slash, so
        // "/w/app2/Makefile" is placed under "w/app2" in the JSON folder. This relies on
        // run_makefile being absolute.
        placed = run_makefile.substr(1);
    }
    std::string folder = temp_dir;
    std::string_view sub_folder = folder_part(placed);
    if (!sub_folder.empty()) {
        folder = join_path(temp_dir, sub_folder);
    }
    make_folders(folder);
    // The record goes to its file as it is written, piece by piece.
    return write_numbered_json(folder, file_part(placed), [&](const JsonPieceSink& sink) {
        // The writer lives inside the callback because its sink writes to the file that is claimed
        // just before the callback runs. An exception from write_record leaves through
        // write_numbered_json, which removes the partial file.
        JsonWriter out(sink);
        write_record(out, run_makefile);
        // The writer hands on text by itself only once a piece is full, and its destructor does
        // not flush, so without this call the end of the record would be lost.
        out.flush();
    });
}

}  // namespace recipe_loom

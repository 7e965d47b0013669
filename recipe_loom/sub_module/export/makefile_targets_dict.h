/*
 * MakefileTargetsDict: the JSON record of one makefile run, written with
 * --dump-json when every goal was updated. It lists the updated targets
 * with their expanded recipe lines ("Targets": one command per line that
 * make -n would print, so a recipe line that expands to two lines gives
 * two, and one that expands to nothing, such as an $(eval), none), the
 * source files that
 * these lines name ("SourceFiles", each also given a target record of its
 * own, ahead of the target whose line names it), the makefile when a
 * makefile target was updated ("MakeFiles") and the global variables
 * ("variables"). Variables from the environment or the command line whose
 * names look secret keep their keys with empty values; where their values
 * stand in a recorded recipe line or in COMMNADLINE_VARS (which MAKEFLAGS
 * refers to), "<withheld>" stands in their place.
 *
 * The file goes to '<JSON folder>/json_temp_dir/<makefile folder>/' as
 * '<makefile name>N.output.json' (json_output_file.h).
 */
#ifndef RECIPE_LOOM_EXPORT_MAKEFILE_TARGETS_DICT_H
#define RECIPE_LOOM_EXPORT_MAKEFILE_TARGETS_DICT_H

#include <optional>
#include <string>
#include <string_view>

namespace recipe_loom {

class JsonWriter;
class MakeContext;
class Variable;
class WithheldValues;

inline constexpr std::string_view kJsonTempDir = "json_temp_dir";

// One entry of "variables": the text of the variable's dictionary
// (Variable::get_var_dict), written as it is made; withheld, its value and
// its original value are empty; with `masked`, they are shown masked.
void write_variable_record(JsonWriter& out, const Variable& variable, bool withheld,
                           const WithheldValues* masked = nullptr);

class MakefileTargetsDict {
public:
    MakefileTargetsDict(MakeContext& context, std::string dump_json_dir, std::string source_dir, int make_level);

    // The absolute path of the run's first makefile when that file exists;
    // otherwise logs "Makefile_path is empty in dump_targets_in_one_makefile."
    // and gives none.
    std::optional<std::string> makefile_path() const;

    // The JSON text of the run's record, or none without a makefile path.
    std::optional<std::string> build_targets_object() const;

    // Builds the record and writes it, streaming it into its file; the
    // written file's path, or none when there is no makefile path.
    std::optional<std::string> dump_targets_in_one_makefile();

    // Writes the record of the run whose first makefile is run_makefile
    // into its numbered file, streaming it; the file's path.
    std::string dump_targets(const std::string& run_makefile);

    const std::string& dump_json_dir() const { return dump_json_dir_; }
    const std::string& source_dir() const { return source_dir_; }
    int make_level() const { return make_level_; }

private:
    // The record of the run whose first makefile is run_makefile.
    void write_record(JsonWriter& out, const std::string& run_makefile) const;

    MakeContext& context_;
    std::string dump_json_dir_;
    std::string source_dir_;
    int make_level_;
};

}  // namespace recipe_loom

#endif

/*
 * MakeOptions: the option set of one recipe_loom run, one field per
 * option of the command line (make's options and the program's own), with
 * the defaults the program starts from. The parser (commandline.h) fills
 * it; MAKEFLAGS texts read back merge into it (make_flags.h).
 */
#ifndef RECIPE_LOOM_ENTRY_MAKE_OPTIONS_H
#define RECIPE_LOOM_ENTRY_MAKE_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

namespace recipe_loom {

struct MakeOptions {
    bool opt_bm = false;
    bool always_make = false;
    std::optional<std::string> work_dir;
    bool verbose = false;
    bool dump_json = false;
    std::vector<std::string> dump_json_dir;
    bool debug = false;
    bool env_override = false;
    std::vector<std::string> eval_string;
    std::vector<std::string> makefiles;
    bool ignore_errors = false;
    std::vector<std::string> include_dirs;
    long job_count = 1;
    bool keep_going = false;
    long load_avg = 1;
    bool symlink_times = false;
    bool just_print = false;
    std::vector<std::string> old_files;
    bool output_sync = false;
    bool print_database = false;
    bool question = false;
    bool disable_builtin_rules = false;
    bool disable_builtin_variable = false;
    bool silent = false;
    std::vector<std::string> source_dir;
    bool touch = false;
    bool trace = false;
    bool print_version = false;
    bool print_dir = false;
    std::vector<std::string> new_file;
    bool warn_undefined_variables = true;
    std::string log_level = "INFO";
    std::string log_dir;

    // "field=value, ..." for the log.
    std::string describe() const;
};

}  // namespace recipe_loom

#endif

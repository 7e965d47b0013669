/*
 * The option set's text for the log.
 */
#include "entry/make_options.h"

namespace recipe_loom {

namespace {

// Appends one name=value pair to the text built so far, so the order of the calls in describe is
// the order of the fields in the log.
void add(std::string& out, const char* name, const std::string& value)
{
    // The separator goes in front of every pair but the first: an empty text gains "opt_bm=False",
    // the next call adds ", always_make=False", and no trailing comma has to be cut off.
    out += out.empty() ? "" : ", ";
    out += name;
    out += '=';
    out += value;
}

std::string flag(bool on) { return on ? "True" : "False"; }

// Each value stands in its own quotes, so one holding a blank or a comma still reads as one entry:
// a and b give ['a', 'b'], an empty vector gives [].
std::string list(const std::vector<std::string>& values)
{
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += (i ? ", '" : "'") + values[i] + "'";
    }
    return out + "]";
}

}  // namespace

std::string MakeOptions::describe() const
{
    std::string out;
    add(out, "opt_bm", flag(opt_bm));
    add(out, "always_make", flag(always_make));
    // An unset folder prints as None without quotes, which keeps it apart from a folder that is
    // really called None, printed as 'None'.
    add(out, "work_dir", work_dir ? "'" + *work_dir + "'" : "None");
    add(out, "verbose", flag(verbose));
    add(out, "dump_json", flag(dump_json));
    add(out, "dump_json_dir", list(dump_json_dir));
    add(out, "debug", flag(debug));
    add(out, "env_override", flag(env_override));
    add(out, "eval_string", list(eval_string));
    add(out, "makefiles", list(makefiles));
    add(out, "ignore_errors", flag(ignore_errors));
    add(out, "include_dirs", list(include_dirs));
    add(out, "job_count", std::to_string(job_count));
    add(out, "keep_going", flag(keep_going));
    add(out, "load_avg", std::to_string(load_avg));
    add(out, "symlink_times", flag(symlink_times));
    add(out, "just_print", flag(just_print));
    add(out, "old_files", list(old_files));
    add(out, "output_sync", flag(output_sync));
    add(out, "print_database", flag(print_database));
    add(out, "question", flag(question));
    add(out, "disable_builtin_rules", flag(disable_builtin_rules));
    add(out, "disable_builtin_variable", flag(disable_builtin_variable));
    add(out, "silent", flag(silent));
    add(out, "source_dir", list(source_dir));
    add(out, "touch", flag(touch));
    add(out, "trace", flag(trace));
    add(out, "print_version", flag(print_version));
    add(out, "print_dir", flag(print_dir));
    add(out, "new_file", list(new_file));
    add(out, "warn_undefined_variables", flag(warn_undefined_variables));
    add(out, "log_level", "'" + log_level + "'");
    add(out, "log_dir", "'" + log_dir + "'");
    return "{" + out + "}";
}

}  // namespace recipe_loom

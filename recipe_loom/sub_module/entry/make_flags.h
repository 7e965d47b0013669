/*
 * MAKEFLAGS and MFLAGS: how a run's options travel to its sub-makes. The
 * table MAKE_FLAGS_CFG links options to their letters or long flags; the
 * run writes the two variables three times (before reading, for the
 * makefile, before the goals) and reads MAKEFLAGS and GNUMAKEFLAGS back
 * twice (before and after reading the makefile), merging what they hold
 * into its options and defining the command-line variables they carry.
 *
 * The two variables hold make's options only, as every child may be a
 * make: this program's own (--dump-json, --dump-json-dir, --source-dir)
 * travel in the environment variable RECIPE_LOOM_FLAGS of the recipes,
 * written in the same form, which no makefile sees as a variable.
 *
 * Values travel escaped for the sub-make's shell-style splitting: blanks,
 * TABs, backslashes and quotes get a backslash, "$" is doubled, so a
 * command-line variable 'CFLAGS=-O2 -g' reaches the sub-make whole. The
 * command-line variables are carried in COMMNADLINE_VARS through
 * MAKEOVERRIDES, the --eval texts in COMMNAD_EVALS.
 */
#ifndef RECIPE_LOOM_ENTRY_MAKE_FLAGS_H
#define RECIPE_LOOM_ENTRY_MAKE_FLAGS_H

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/shell_words.h"
#include "entry/make_options.h"
#include "eval/variable.h"

namespace recipe_loom {

class MakeContext;

struct OptionCfg {
    std::string_view field_name;
    // A letter, or a long option with its two dashes.
    std::string_view flag;
    bool can_input_from_make_flags;
    bool can_output_to_make_flags;
    bool can_output_when_makefile;
    bool is_append;
    bool MakeOptions::*switch_field;
    std::vector<std::string> MakeOptions::*list_field;
    // This program's own option: written into RECIPE_LOOM_FLAGS, never
    // into MAKEFLAGS and MFLAGS.
    bool is_own;
};

extern const std::array<OptionCfg, 20> MAKE_FLAGS_CFG;

// A definition of the run itself (origin and export mark as given),
// through the same priorities as every definition.
std::shared_ptr<Variable> define_run_variable(MakeContext& context, std::string_view name, std::string value,
                                              bool is_recursive, Origin origin,
                                              ExportMark mark = ExportMark::unspecified);

// Switches on in either set are on; lists receive the parsed values they
// do not hold yet, in order.
void merge_commandline_info(MakeOptions& target, const MakeOptions& parsed);

// Defines MFLAGS and MAKEFLAGS from the options (see the header comment).
void define_make_flags(MakeContext& context, const MakeOptions& options, bool include_command_var,
                       bool for_makefile);

// COMMNADLINE_VARS and MAKEOVERRIDES from the context's command-line
// variables, when there are any.
void define_make_override(MakeContext& context);

// COMMNAD_EVALS from the --eval texts, when there are any.
void define_evals_var(MakeContext& context, const MakeOptions& options);

// The words of the command line (or of a MAKEFLAGS text): assignments are
// defined with origin "command line" and put at the front of the
// context's command-line variables; other words are appended to goals, or
// dropped when goals is null.
void get_variables_from_commandline(MakeContext& context, const std::vector<std::string>& words,
                                    std::vector<std::string>* goals);

// Reads GNUMAKEFLAGS, then MAKEFLAGS, into the options and the variables;
// then defines GNUMAKEFLAGS empty with origin "override".
void parse_make_flags(MakeContext& context, MakeOptions& options);

// Merges the own options of a RECIPE_LOOM_FLAGS text into the options.
void parse_own_flags(MakeOptions& options, std::string_view text);

}  // namespace recipe_loom

#endif

/*
 * RecipeLoom: the makefile reader. One reader reads one text (a makefile,
 * an included makefile, a makefile named by MAKEFILES, an $(eval) or
 * --eval text, a built-in text) into the make context; an include makes a
 * nested reader over the same context, which finishes before its includer
 * goes on. The reader's parts, each in its own file:
 *
 *   logical_lines.h         continued physical lines joined into logical lines
 *   directive_keywords.h    directive keywords, comments
 *   variable_definitions.h  assignments and variable directives
 *   rule_line.h             the parts of a rule line
 *   rule_recorder.h         a complete rule into targets and pattern rules
 *   makefile_files.h        include search, makefile targets, MAKEFILE_LIST
 *   vpath_directive.h       vpath, VPATH and GPATH
 *
 * While a line of a makefile file is read, it is the context's current
 * place (make_context.h): the definitions it makes and the recipe lines it
 * holds name it; a define names its "define" line.
 *
 * A line is, in this order: blank (skipped; it never ends a rule), part of
 * a define body, a conditional (eval/condition_parser.h; also inside
 * inactive branches), skipped in an inactive branch, a recipe line (TAB
 * while a rule is open), a comment line (skipped; it does not end a rule
 * either), or else it completes the open rule and is a directive, an
 * assignment or a rule line. A line that is none of these is expanded and,
 * as make reads it, is the rule line its expansion is (a line '$(R)' with
 * R = 'stamp.o: a.o'); one that expands to nothing is dropped.
 *
 * The faults that make reports end the run with make's message at the
 * line's place ('Makefile:2: *** missing separator.  Stop.'): a line that
 * expands to no rule, a TAB line before any rule ("recipe commences before
 * first target"), a NUL byte, and a define or conditional left open at the
 * end of the text ("missing 'endef', unterminated 'define'", "missing
 * 'endif'"), and an include of a folder.
 */
#ifndef RECIPE_LOOM_EVAL_RECIPE_LOOM_H
#define RECIPE_LOOM_EVAL_RECIPE_LOOM_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eval/condition_parser.h"
#include "eval/origin.h"
#include "eval/parse_context.h"
#include "eval/rule_recorder.h"
#include "read/directive_keywords.h"
#include "read/logical_lines.h"

namespace recipe_loom {

class ContentProvider;
class MakeContext;
struct RuleLine;

// The makefile target name an $(eval) text is read under.
inline constexpr std::string_view kEvalMakefileName = "__built_in_eval_temp.mk";

class RecipeLoom {
public:
    // Makes the source the context's current makefile until the reader is
    // destroyed.
    RecipeLoom(MakeContext& context, ContentProvider& source, MakefileConfig config);
    RecipeLoom(MakeContext& context, ContentProvider& source, std::string makefile_target_name,
               bool is_makefile_ignorable, bool from_env = false);
    ~RecipeLoom();
    RecipeLoom(const RecipeLoom&) = delete;
    RecipeLoom& operator=(const RecipeLoom&) = delete;

    // Reads the whole text.
    void parse();

    // Applies VPATH and GPATH (after the makefile).
    void parse_general_vpath();

    const ParseContext& parse_context() const { return parse_context_; }

private:
    // The functions off the way of an include keep their frames apart
    // (noinline): the way from a line to a nested reader is taken once per
    // nesting level.
    void read_line(const LogicalLine& logical);
    [[gnu::noinline]] void process_conditional(const Line& line);
    [[gnu::noinline]] void add_recipe_line(const Line& line);
    [[gnu::noinline]] void collect_define_line(const Line& line);
    void finish_define(const Line& endef_line);
    [[gnu::noinline]] void process_rule();
    void dispatch(const Line& line);
    [[gnu::noinline]] void process_variable_keywords(const Line& line);
    void process_include(const Line& line, const DirectiveMatch& keyword);
    [[gnu::noinline]] std::vector<std::string> include_names(const Line& line, const DirectiveMatch& keyword);
    [[gnu::noinline]] void record_missing_include(const std::string& name, bool is_ignorable);
    // named_absolute: the include line named it by an absolute path, which
    // its messages keep.
    [[gnu::noinline]] void read_included_file(const std::string& path, bool is_ignorable, bool named_absolute);
    [[gnu::noinline]] void parse_var_or_rule(const Line& line);
    [[gnu::noinline]] void parse_rule(const Line& line);
    // A line without a rule separator: false when it expands to nothing;
    // else the rule line its expansion is (the run ends when it is none).
    bool parse_expanded_rule(const Line& line, RuleLine& parsed);
    // A define or conditional still open at the end of the text ends the run.
    void check_closed();
    [[noreturn]] void fail_at_line(int line, std::string_view text);
    void process_target_variables(RuleLine& rule_line, const Location& location);

    MakeContext& context_;
    ContentProvider& source_;
    MakefileConfig config_;
    Origin origin_;
    ConditionParser conditions_;
    LogicalLineReader lines_;
    ParseContext parse_context_;
    RuleRecorder recorder_;
    ContentProvider* previous_makefile_;
    // The name this makefile's places carry; null for a built-in or an
    // $(eval) text, whose definitions and recipes take the place of the
    // line that read them (or none).
    std::shared_ptr<const std::string> place_file_;
};

// Reads the makefile at path (the run ends when it cannot be read) under
// its target name.
void read_makefile(MakeContext& context, const std::string& path, const std::string& makefile_target_name,
                   bool is_makefile_ignorable = false, bool from_env = false);

// Reads an $(eval) or --eval text: no makefile target, not built-in, its
// MAKEFILE_LIST entry "__built_in_eval_temp.mk".
void read_eval_text(MakeContext& context, std::string text);

}  // namespace recipe_loom

#endif

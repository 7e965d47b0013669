/*
 * The reader's loop: one logical line after the other, each sent where it
 * belongs; define bodies, target-specific variable lines and includes.
 */
#include "eval/recipe_loom.h"

#include <algorithm>
#include <memory>

#include "base/file_content_provider.h"
#include "base/make_logger.h"
#include "base/nesting_guard.h"
#include "base/path_text.h"
#include "base/text.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "eval/makefile_files.h"
#include "eval/rule_line.h"
#include "eval/secret_names.h"
#include "eval/variable_definitions.h"
#include "eval/variable_parser.h"
#include "eval/vpath_directive.h"
#include "read/glob.h"
#include "read/words.h"

namespace recipe_loom {

namespace {

// Delimiters that tell an assignment from a rule line: the first one that
// is not white space decides.
const Delimiters& assignment_or_rule_delimiters()
{
    // The rule separators stand beside the assignment operators so that they can stop the scan:
    // "a: b = c" stops at ":" and is read as a rule, although "=" follows.
    static const Delimiters kDelimiters{"=", ":=", "::=", "?=", "+=", "!=", ":", "::"};
    return kDelimiters;
}

// Every "$" doubled, so that expanding the text gives the text itself.
std::string double_dollars(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '$') {
            out += '$';
        }
    }
    return out;
}

// The text that double_dollars was given.
std::string undouble_dollars(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // The second "$" of a pair is skipped and a lone one is kept: "$$$$" gives "$$", and "a$b"
        // stays as it is.
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '$') {
            ++i;
        }
    }
    return out;
}

void log_assignment(const VariableContext& definition)
{
    MAKE_LOG_DEBUG("Variable assign:%s with:%s", definition.name.c_str(),
                   std::string(log_value(definition.name, definition.export_context.from_origin, definition.value))
                       .c_str());
}

}  // namespace

// origin_ and recorder_ are built from config_, so config_ must be initialized before them. The
// provider that was current is saved before the body puts this source in its place; the destructor
// puts it back, so readers must end in the reverse order of their start.
RecipeLoom::RecipeLoom(MakeContext& context, ContentProvider& source, MakefileConfig config)
    : context_(context), source_(source), config_(std::move(config)),
      origin_(config_.is_builtin ? Origin::default_ : Origin::file), conditions_(context), lines_(source),
      recorder_(context, config_), previous_makefile_(context.makefile_path)
{
    std::replace(config_.makefile_target_name.begin(), config_.makefile_target_name.end(), '\\', '/');
    parse_context_.file_content_provider = &source;
    context_.makefile_path = &source;
    // Built-in and $(eval) texts get no place name. Their lines then leave the current place
    // alone, and a message from an $(eval) text names the line that was being read or expanded
    // around it.
    if (!config_.is_builtin && config_.add_makefile_target) {
        place_file_ = std::make_shared<const std::string>(
            config_.place_name.empty() ? config_.makefile_target_name : config_.place_name);
    }
}

RecipeLoom::RecipeLoom(MakeContext& context, ContentProvider& source, std::string makefile_target_name,
                       bool is_makefile_ignorable, bool from_env)
    : RecipeLoom(context, source, MakefileConfig{std::move(makefile_target_name), is_makefile_ignorable, false,
                                                 from_env, true})
{
}

RecipeLoom::~RecipeLoom() { context_.makefile_path = previous_makefile_; }

void RecipeLoom::parse()
{
    // Held until the whole text is read, so that includes and $(eval) texts inside it count as
    // deeper levels.
    NestingGuard guard(context_.nesting);
    if (!config_.is_builtin && config_.add_makefile_target) {
        const std::string& file = source_.file_name();
        add_makefile_as_target(context_, config_.makefile_target_name,
                               file.empty() ? config_.makefile_target_name : file, config_.is_makefile_ignorable);
    }
    if (!config_.is_builtin) {
        // Done before the first line is read, so that the makefile already finds its own name at
        // the end of MAKEFILE_LIST.
        setup_makefile_list_var(context_, config_.makefile_target_name);
    }
    // The line reader is told whether a rule is open, since add_recipe_line() uses the open rule
    // without testing for one: a line may be marked as a recipe only while there is one.
    while (std::optional<LogicalLine> logical = lines_.next(parse_context_.cur_rule_context.has_value())) {
        parse_context_.cur_line_index = lines_.logical_lines_read();
        parse_context_.cur_line_no = lines_.physical_lines_read();
        if (place_file_) {
            PlaceScope place(context_, MakefilePlace{place_file_, logical->line.location.start_line});
            read_line(*logical);
        } else {
            read_line(*logical);
        }
    }
    // The last rule has no following line to complete it, so it is recorded here.
    process_rule();
    check_closed();
}

void RecipeLoom::check_closed()
{
    // As make reads them: a define or a conditional still open at the end
    // of the text is an error, at the define's line and at the line after
    // the last one.
    if (parse_context_.cur_multi_line_var_context) {
        // Copied out first, because the reset destroys the define that holds it.
        int line = parse_context_.cur_multi_line_var_context->define_line;
        parse_context_.cur_multi_line_var_context.reset();
        fail_at_line(line, "missing 'endef', unterminated 'define'");
    }
    if (conditions_.has_open_level()) {
        fail_at_line(lines_.physical_lines_read() + 1, "missing 'endif'");
    }
}

void RecipeLoom::fail_at_line(int line, std::string_view text)
{
    // The scope must be open while the failure is raised, as the message takes its place from the
    // context. The call is relied on not to return.
    if (place_file_) {
        PlaceScope place(context_, MakefilePlace{place_file_, line});
        context_.fail_at_current_place(text);
    }
    context_.fail_at_current_place(text);
}

// The qualified name reaches the namespace's function, which the member of the same name hides.
void RecipeLoom::parse_general_vpath() { recipe_loom::parse_general_vpath(context_); }

void RecipeLoom::read_line(const LogicalLine& logical)
{
    const Line& line = logical.line;
    std::string_view text = line.content;
    if (text.find('\0') != std::string_view::npos) {
        // make drops what follows a NUL up to the next line's end and so
        // reads another makefile than the one written: the run stops.
        context_.fail_at_current_place("NUL character seen");
    }
    if (trim(text).empty()) {
        return;
    }
    // Tested before conditionals and recipes, so that an "ifdef" or a tab line inside a define is
    // body text and takes effect only when the value is used.
    if (parse_context_.cur_multi_line_var_context) {
        collect_define_line(line);
        return;
    }
    // Handled before the test for skipped parts, since these lines open and close such parts. The
    // open rule is not completed here, so recipe lines on both sides of a conditional can belong
    // to one rule.
    if (ConditionParser::find_keyword(text)) {
        process_conditional(line);
        return;
    }
    if (!conditions_.is_activate_conditional()) {
        return;
    }
    if (logical.is_recipe) {
        add_recipe_line(line);
        return;
    }
    if (is_comment_line(text)) {
        // A comment, also one between recipe lines, neither ends a rule
        // nor defines anything.
        return;
    }
    // The open rule is recorded before this line takes effect, so a later assignment or include
    // finds it already in place.
    process_rule();
    dispatch(line);
}

void RecipeLoom::process_conditional(const Line& line) { conditions_.process_line(cut_comment(line.content)); }

void RecipeLoom::add_recipe_line(const Line& line)
{
    auto command = std::make_shared<Command>();
    // Drops the one character that marks a recipe line. The content has at least that character,
    // as blank lines were left out earlier.
    command->command_str = line.content.substr(1);
    command->location = line.location;
    // Taken now, because the current place moves on with the next line while the command is kept.
    command->place = context_.current_place;
    parse_context_.cur_rule_context->commands.push_back(std::move(command));
    parse_context_.cur_rule_last_line = line.location.end_line;
}

void RecipeLoom::collect_define_line(const Line& line)
{
    MultiLineVarContext& define = *parse_context_.cur_multi_line_var_context;
    std::string_view text = line.content;
    // The depth starts at 1. An inner define raises it to 2 and its endef lowers it to 1, and both
    // lines stay in the body; the outer endef reaches 0, ends the define and is not stored.
    if (begins_with_word(text, "define")) {
        ++define.define_nest_depth;
    } else if (begins_with_word(text, "endef") && --define.define_nest_depth == 0) {
        finish_define(line);
        return;
    }
    define.body += text;
    define.body += '\n';
}

void RecipeLoom::finish_define(const Line& endef_line)
{
    MultiLineVarContext define = std::move(*parse_context_.cur_multi_line_var_context);
    // Moving from an optional leaves it engaged; without the reset the following lines would still
    // be collected as a body.
    parse_context_.cur_multi_line_var_context.reset();
    std::string& body = define.body;
    // Each collected line added a line end, but the value ends without one: the lines "a" and "b"
    // give "a\nb".
    while (!body.empty() && body.back() == '\n') {
        body.pop_back();
    }
    define.definition.value = std::move(body);
    log_assignment(define.definition);
    if (place_file_) {
        // The endef line is being read at this point, so the place is set back to the define line
        // for messages, while the location passed on is that of endef.
        PlaceScope place(context_, MakefilePlace{place_file_, define.define_line});
        VariableParser::process_var_define(context_, define.definition, nullptr, &endef_line.location);
    } else {
        VariableParser::process_var_define(context_, define.definition, nullptr, &endef_line.location);
    }
}

void RecipeLoom::process_rule()
{
    if (!parse_context_.cur_rule_context) {
        return;
    }
    RuleContext rule = std::move(*parse_context_.cur_rule_context);
    // Cleared before recording, so that the rule is recorded once and the next recipe-like line
    // cannot join it.
    parse_context_.cur_rule_context.reset();
    recorder_.process_rule(rule);
}

void RecipeLoom::dispatch(const Line& line)
{
    std::string_view text = line.content;
    std::optional<DirectiveMatch> keyword = find_directive_keyword(text);
    if (!keyword) {
        parse_var_or_rule(line);
        return;
    }
    switch (keyword->keyword) {
    case DirectiveKeyword::include_:
    case DirectiveKeyword::dash_include:
    case DirectiveKeyword::sinclude:
        process_include(line, *keyword);
        break;
    case DirectiveKeyword::vpath:
        process_vpath_keywords(context_, text.substr(keyword->end));
        break;
    case DirectiveKeyword::load:
    case DirectiveKeyword::dash_load:
        MAKE_LOG_INFO("Find load key word:%s in %s", line.content.c_str(), source_.get_file_name().c_str());
        break;
    // Every keyword not listed above is taken for a variable directive, so a new kind of keyword
    // needs its own case.
    default:
        process_variable_keywords(line);
        break;
    }
}

void RecipeLoom::process_variable_keywords(const Line& line)
{
    VariableDirective directive = read_variable_directive(line.content, origin_, context_);
    if (directive.kind == VariableDirective::Kind::define_start) {
        // Only the head of the define is known yet. Setting this context makes read_line() send
        // the next lines to collect_define_line() until the matching endef.
        parse_context_.cur_multi_line_var_context
            = MultiLineVarContext{std::move(directive.definition), 1, {}, line.location.start_line};
        return;
    }
    apply_variable_directive(directive, context_, nullptr, line.location);
}

void RecipeLoom::process_include(const Line& line, const DirectiveMatch& keyword)
{
    // A plain include is the strict form; the other two spellings are treated alike.
    bool ignorable = keyword.keyword != DirectiveKeyword::include_;
    // All names are expanded before the first file is read, so a variable set by one included file
    // cannot change the later names on the same line.
    for (const std::string& name : include_names(line, keyword)) {
        std::vector<std::string> files = find_included_files(context_, name);
        if (files.empty() && !ignorable && names_included_folder(context_, name)) {
            context_.fail_at_current_place(name + ": Is a directory");
        }
        // A missing file is not an error here, even for a plain include: it is recorded as a
        // makefile target, because a rule may still create it.
        if (files.empty()) {
            record_missing_include(name, ignorable);
        }
        for (const std::string& path : files) {
            read_included_file(path, ignorable, is_absolute_path(name));
        }
    }
}

std::vector<std::string> RecipeLoom::include_names(const Line& line, const DirectiveMatch& keyword)
{
    MAKE_LOG_DEBUG("Find include key word:%s in %s", line.content.c_str(), source_.get_file_name().c_str());
    // The comment is cut before the expansion, so a "#" that comes from a variable's value stays
    // part of a name. Splitting comes afterwards, so one variable can supply several names.
    std::string names = expand(cut_comment(std::string_view(line.content).substr(keyword.end)),
                               context_.global_variables(), context_);
    std::vector<std::string> out;
    for (std::string_view name : split_white(names)) {
        out.emplace_back(name);
    }
    return out;
}

void RecipeLoom::record_missing_include(const std::string& name, bool is_ignorable)
{
    std::string target_name = convert_to_linux_path(name);
    add_makefile_as_target(context_, target_name, target_name, is_ignorable);
    MAKE_LOG_INFO("makefile %s not exist for now, maybe will be create by rule.", target_name.c_str());
}

void RecipeLoom::read_included_file(const std::string& path, bool is_ignorable, bool named_absolute)
{
    // Kept on the heap and out of the reading loop's frames: includes may
    // nest as deep as the nesting limit.
    auto provider = std::make_unique<FileContentProvider>(path);
    // The target name is relative to the work folder: under /w, the file /w/sub/a.mk becomes
    // sub/a.mk, while messages keep the full path if the include named it so. from_env is passed
    // down, which keeps files included by a MAKEFILES entry from setting the default goal. The
    // provider is declared first because the reader refers to it and must be destroyed before it.
    auto nested = std::make_unique<RecipeLoom>(
        context_, *provider,
        MakefileConfig{convert_to_linux_path(relative_path(path, context_.work_dir())), is_ignorable, false,
                       config_.from_env, true, named_absolute ? path : std::string()});
    nested->parse();
}

void RecipeLoom::parse_var_or_rule(const Line& line)
{
    std::string_view text = line.content;
    WordsResult scan = parse_words(text, 0, assignment_or_rule_delimiters(), TokenSet::variable_line, true);
    if (!is_assignment(scan)) {
        parse_rule(line);
        return;
    }
    VariableContext definition;
    // The origin ranks the definition: from a makefile it is file, 3, which replaces a default, 1,
    // but is ignored against a command line variable, 5.
    definition.export_context.from_origin = origin_;
    parse_var_value(text, scan, definition, context_);
    log_assignment(definition);
    VariableParser::process_var_define(context_, definition, nullptr, &line.location);
}

void RecipeLoom::parse_rule(const Line& line)
{
    RuleLine parsed = parse_rule_line(line, context_);
    // Only a line without a separator is expanded as a whole. False means that nothing was left,
    // as with a line holding just $(info ...), whose effect is already done.
    if (!parsed.has_separator && !parse_expanded_rule(line, parsed)) {
        return;
    }
    // Such a line opens no rule, so recipe lines cannot follow it.
    if (parsed.variable_text) {
        process_target_variables(parsed, line.location);
        return;
    }
    RuleContext& rule = parsed.rule;
    // The recipe after ";" becomes the first command, ahead of the recipe lines that follow.
    if (parsed.recipe) {
        auto command = std::make_shared<Command>();
        command->command_str = std::move(*parsed.recipe);
        command->location = line.location;
        command->place = context_.current_place;
        rule.commands.push_back(std::move(command));
    }
    // The rule stays open to collect its recipe; process_rule() records it later.
    parse_context_.cur_rule_context = std::move(rule);
    parse_context_.cur_rule_last_line = line.location.end_line;
}

bool RecipeLoom::parse_expanded_rule(const Line& line, RuleLine& parsed)
{
    std::string_view text = line.content;
    if (text.starts_with('\t')) {
        context_.fail_at_current_place("recipe commences before first target");
    }
    std::string expanded = expand(cut_comment(text), context_.global_variables(), context_);
    if (trim(expanded).empty()) {
        return false;
    }
    // A line that expands to a rule is that rule, as make reads it: the
    // expansion is read as the rule line, its "$" kept as they stand (a
    // recipe after ";" and a target-specific value are the expanded text).
    Line expanded_line{double_dollars(expanded), line.location};
    parsed = parse_rule_line(expanded_line, context_);
    if (!parsed.has_separator) {
        bool spaces = text.size() >= 8 && text.substr(0, 8) == "        ";
        context_.fail_at_current_place(spaces ? "missing separator (did you mean TAB instead of 8 spaces?)"
                                              : "missing separator");
    }
    // These two texts come back with their "$" still doubled. An expansion of "a: ; echo $X" is
    // parsed as "a: ; echo $$X", and its recipe is turned back into "echo $X".
    if (parsed.recipe) {
        parsed.recipe = undouble_dollars(*parsed.recipe);
    }
    if (parsed.variable_text) {
        parsed.variable_text = undouble_dollars(*parsed.variable_text);
    }
    return true;
}

void RecipeLoom::process_target_variables(RuleLine& rule_line, const Location& location)
{
    std::string_view text = *rule_line.variable_text;
    VariableDirective directive;
    std::optional<DirectiveMatch> keyword = find_directive_keyword(text);
    if (keyword && is_variable_keyword(keyword->keyword)) {
        directive = read_variable_directive(text, origin_, context_);
    } else {
        WordsResult scan = scan_assignment(text);
        if (!is_assignment(scan)) {
            return;
        }
        directive.definition.export_context.from_origin = origin_;
        parse_var_value(text, scan, directive.definition, context_);
        directive.kind = VariableDirective::Kind::assignment;
    }
    if (directive.kind != VariableDirective::Kind::assignment) {
        return;
    }
    log_assignment(directive.definition);
    // A copy, so that the loops below do not depend on what the recorder does with the rule.
    std::vector<std::string> names = rule_line.rule.target_names;
    // A pattern names no single target, so the definition is kept with the pattern and no rule is
    // recorded.
    if (PatternRuleMgr::is_pattern_rule(names)) {
        VariableContext& definition = directive.definition;
        const DefineContext& kind = definition.define_context;
        if (!definition.is_recursive && !kind.is_append && !kind.is_conditional) {
            // A simple value is expanded when it is read, kept so that
            // applying the definition later expands it to itself.
            definition.value = double_dollars(expand(definition.value, context_.global_variables(), context_));
        }
        for (const std::string& name : names) {
            context_.pattern_rule_mgr.add_pattern_specific_variable(Pattern(name), definition);
        }
        return;
    }
    // Recorded first, so that the targets exist when their variable lists are looked up; a name
    // that still has no target is passed over.
    recorder_.process_rule(rule_line.rule, true);
    for (const std::string& name : names) {
        if (Target* target = context_.target_info.get_target(name)) {
            apply_variable_directive(directive, context_, &target->var_list, location);
        }
    }
}

void read_makefile(MakeContext& context, const std::string& path, const std::string& makefile_target_name,
                   bool is_makefile_ignorable, bool from_env)
{
    FileContentProvider provider(path);
    // The reader keeps a reference to the provider, so the provider is declared first and outlives
    // it.
    RecipeLoom reader(context, provider, makefile_target_name, is_makefile_ignorable, from_env);
    reader.parse();
}

void read_eval_text(MakeContext& context, std::string text)
{
    StringContentProvider provider(std::move(text));
    // The text is not built-in, so its definitions have origin file; with the last flag false it
    // becomes no makefile target and gets no place name of its own.
    RecipeLoom reader(context, provider, MakefileConfig{std::string(kEvalMakefileName), false, false, false, false});
    reader.parse();
}

}  // namespace recipe_loom

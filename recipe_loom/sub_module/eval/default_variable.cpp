/*
 * The built-in texts read around the makefiles, .SUFFIXES, SUFFIXES, and
 * MAKE.
 */
#include "eval/default_variable.h"

#include <unistd.h>

#include <climits>

#include "base/constant.h"
#include "base/file_content_provider.h"
#include "base/make_exception.h"
#include "base/make_logger.h"
#include "base/path_text.h"
#include "eval/builtin_rules.h"
#include "eval/make_context.h"
#include "eval/recipe_loom.h"

namespace recipe_loom {

namespace {

// Characters a path may hold and still be one shell word as it stands.
bool is_plain_shell_char(char c)
{
    // Leaving a character out of this set costs only a pair of quotes; adding one that the shell
    // treats specially would break the MAKE command line.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || std::string_view("/._-+,:=@%").find(c) != std::string_view::npos;
}

std::string shell_word(std::string_view text)
{
    // Empty text is not plain, so it becomes '' and remains a word of its own.
    bool plain = !text.empty();
    for (char c : text) {
        plain = plain && is_plain_shell_char(c);
    }
    if (plain) {
        return std::string(text);
    }
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            // A single quote cannot stand inside single quotes, so it closes them, adds an escaped
            // quote and opens them again: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

}  // namespace

// Runs a built-in text through the same reader as a makefile, with the given name standing in for
// a file name. What it defines lands in the shared context; the provider and reader last only for
// this call.
void DefaultVariable::parse_builtin_makefile(std::string_view name, std::string_view text, MakeContext& context)
{
    FileContentProvider provider{std::string(name), std::string(text)};
    MakefileConfig config{std::string(name), false, true, false, false};
    RecipeLoom reader(context, provider, std::move(config));
    reader.parse();
}

void DefaultVariable::add_builtins_before_parse(MakeContext& context)
{
    const MakeConfig& settings = context.make_config;
    // Dropping the variables drops the rules as well, because the recipes of the rules are written
    // in terms of COMPILE.c, LINK.c and the like from the variables text.
    bool no_rules = settings.no_builtin_rules || settings.no_builtin_vars;
    if (!settings.no_builtin_vars) {
        parse_builtin_makefile(kBuiltinVarsName, BUILTIN_VARS, context);
    }
    if (!no_rules) {
        parse_builtin_makefile(kBuiltinSuffixRulesName, BUILTIN_SUFFIX_RULES, context);
    }
    // Target and variable are created even without built-in rules; both then hold an empty list.
    auto suffixes = std::make_shared<Target>(".SUFFIXES", std::nullopt, &context.global_variables());
    auto rule = std::make_shared<Rule>();
    std::string listed;
    if (!no_rules) {
        for (std::string_view suffix : kDefaultSuffixes) {
            // The separator goes in front of each suffix but the first, giving '.o .c .cc' and so
            // on, in the same order as the prerequisites.
            listed += listed.empty() ? "" : " ";
            listed += suffix;
            rule->prerequisites.push_back(Prerequisite{std::string(suffix)});
        }
    }
    suffixes->rules.push_back(std::move(rule));
    suffixes->target_context.is_explicit_target = true;
    context.target_info.add_target(std::move(suffixes));
    add_one_default_var(context.global_variables(), "SUFFIXES", listed);
}

void DefaultVariable::add_builtins_after_parse(MakeContext& context)
{
    // Runs once the makefiles are read, so that suffix rules read from them are there to convert
    // along with the built-in ones. The built-in pattern text follows the conversion.
    context.pattern_rule_mgr.convert_suffix_rule_to_pattern_rule();
    const MakeConfig& settings = context.make_config;
    if (!settings.no_builtin_rules && !settings.no_builtin_vars) {
        parse_builtin_makefile(kBuiltinPatternRulesName, BUILTIN_PATTERN_RULES, context);
    }
}

void DefaultVariable::add_make_var(VariableList& scope, std::string_view log_level, std::string_view log_dir)
{
    add_make_var(scope, log_level, log_dir, own_executable_folder());
}

void DefaultVariable::add_make_var(VariableList& scope, std::string_view log_level, std::string_view log_dir,
                                   std::string_view program_folder)
{
    // The path is joined and converted before it is quoted; quoting earlier would make the quotes
    // part of the path. A folder '/opt/my tools' gives '/opt/my tools/recipe_loom' in single
    // quotes, one word for the shell.
    std::string value = shell_word(convert_to_linux_path(join_path(program_folder, "recipe_loom")));
    value += " --log-level ";
    value += shell_word(log_level);
    // An empty folder must leave the option out altogether, as shell_word would turn it into an
    // empty quoted argument.
    if (!log_dir.empty()) {
        value += " --log-dir ";
        value += shell_word(log_dir);
    }
    MAKE_LOG_DEBUG("Debug MAKE=%s in add_make_var()", value.c_str());
    MAKE_LOG_DEBUG("Debug make=%s in add_make_var()", value.c_str());
    // Both names get the same text. The expander also puts the lower-case one's value in place of
    // a leading 'make' word in a text, so the two should stay alike.
    scope.add_var(std::make_shared<Variable>(std::string(kMake), value, true, Origin::default_));
    scope.add_var(std::make_shared<Variable>(std::string(kMakeLower), value, true, Origin::default_));
}

void DefaultVariable::add_one_default_var(VariableList& scope, const std::string& name, const std::string& value)
{
    scope.add_var(std::make_shared<Variable>(name, value, true, Origin::default_));
}

void DefaultVariable::add_default_vars(VariableList& scope)
{
    add_one_default_var(scope, "CC", "cc");
    add_one_default_var(scope, "CXX", "g++");
    add_one_default_var(scope, "OBJC", "cc");
}

}  // namespace recipe_loom

/*
 * Reading one fuzz input as a makefile.
 */
#include "FuzzRead.h"

#include <memory>

#include "default_variables/default_variable.h"
#include "file_content_provider/file_content_provider.h"
#include "make_context/make_context.h"
#include "make_exception/make_exception.h"
#include "recipe_loom/recipe_loom.h"
#include "recipe_loom/vpath_directive.h"
#include "rule/second_expansion.h"
#include "utils/large_stack.h"

namespace recipe_loom::fuzz {

namespace {

constexpr std::size_t kSearchedTargets = 64;

// True for a "/" that starts a name (nothing but a separator before it)
// and is followed by a wildcard: a search from the root folder.
bool globs_from_root(std::string_view text)
{
    for (std::size_t at = text.find('/'); at != std::string_view::npos; at = text.find('/', at + 1)) {
        bool wildcard = at + 1 < text.size() && std::string_view("*?[").find(text[at + 1]) != std::string_view::npos;
        bool starts_name = at == 0 || std::string_view(" \t\n(){}=:,;|\"'").find(text[at - 1]) != std::string_view::npos;
        if (wildcard && starts_name) {
            return true;
        }
    }
    return false;
}

bool reaches_outside(std::string_view text)
{
    for (std::string_view part : {"..", "/dev", "/proc", "/sys", "~"}) {
        if (text.find(part) != std::string_view::npos) {
            return true;
        }
    }
    return globs_from_root(text);
}

void read_and_choose_rules(const std::string& fixture_dir, std::string_view text)
{
    MakeContext context({"inc", "."});
    context.file_search_info.work_dir = fixture_dir;
    DefaultVariable::add_builtins_before_parse(context);
    FileContentProvider source("fuzz.mk", std::string(text));
    {
        RecipeLoom reader(context, source, "fuzz.mk", false);
        reader.parse();
    }
    parse_general_vpath(context);
    DefaultVariable::add_builtins_after_parse(context);
    second_expand(context);
    std::size_t searched = 0;
    for (const std::shared_ptr<Target>& target : context.target_info.targets.entries()) {
        if (searched++ == kSearchedTargets) {
            break;
        }
        if (target->rules.empty() || target->rules.front()->commands.empty()) {
            context.pattern_rule_mgr.search_pattern_rule(target->name);
        }
        context.pattern_rule_mgr.add_pattern_specific_var(*target);
    }
}

}  // namespace

ReadResult read_one_makefile(const std::string& fixture_dir, std::string_view text, Stack stack)
{
    ReadResult result;
    if (reaches_outside(text)) {
        result.outcome = ReadOutcome::skipped;
        return result;
    }
    try {
        if (stack == Stack::own_thread) {
            run_with_large_stack([&] { read_and_choose_rules(fixture_dir, text); });
        } else {
            read_and_choose_rules(fixture_dir, text);
        }
    } catch (const MakeError& failure) {
        result.outcome = ReadOutcome::refused;
        result.message = failure.what();
    }
    return result;
}

}  // namespace recipe_loom::fuzz

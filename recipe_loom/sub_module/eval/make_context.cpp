/*
 * MakeContext construction, vpath lookups, .SHELLSTATUS, make's error
 * messages and prerequisite targets.
 */
#include "eval/make_context.h"

#include "base/constant.h"
#include "base/make_exception.h"
#include "base/make_logger.h"
#include "base/path_text.h"
#include "base/text.h"

namespace recipe_loom {

// The pattern rule manager receives the context while the members declared after it, such as
// make_config and current_place, are not yet constructed, so its constructor must not read them.
MakeContext::MakeContext(std::vector<std::string> include_dirs) : pattern_rule_mgr(*this)
{
    // Moved first, since the join below reads the member and the parameter is spent by then.
    file_search_info.include_dirs = std::move(include_dirs);
    auto dirs = std::make_shared<Variable>(".INCLUDE_DIRS", join_words(file_search_info.include_dirs),
                                           false, Origin::default_);
    global_variables().add_var(std::move(dirs));
}

std::optional<std::string> MakeContext::search_target_in_vpath(std::string_view name) const
{
    const std::string& base = file_search_info.work_dir;
    for (const VPath& entry : file_search_info.vpaths) {
        if (auto hit = entry.search_file(base, name)) {
            return hit;
        }
    }
    // Asked only after every vpath entry has missed, so a specific entry wins over the general
    // one.
    if (file_search_info.general_vpath) {
        return file_search_info.general_vpath->search_file(base, name);
    }
    return std::nullopt;
}

bool MakeContext::is_need_ignore_vpath(const Target& target) const
{
    if (!target.target_context.vpath) {
        return false;
    }
    for (const std::string& folder : file_search_info.gpath) {
        // Compared as text: with folder "out" and target "a.o", a recorded path of "out/a.o"
        // matches.
        if (join_path(folder, target.name) == *target.target_context.vpath) {
            return true;
        }
    }
    return false;
}

void MakeContext::set_shell_status(int status)
{
    std::string text = std::to_string(status);
    VariableList& globals = global_variables();
    // An existing variable only gets a new value and keeps its other settings; Origin::file
    // applies just to one created here.
    if (Variable* existing = globals.own_var(kShellStatus)) {
        existing->set_value(std::move(text));
        return;
    }
    globals.add_var(std::make_shared<Variable>(std::string(kShellStatus), std::move(text), false, Origin::file));
}

void MakeContext::fail_at_current_place(std::string_view text) const
{
    std::string message = current_place.known() ? current_place.describe() + ": " : std::string();
    message += "*** ";
    message += text;
    message += ".  Stop.";
    // Passed through "%s" because the message can hold makefile text, whose percent signs must not
    // be read as format directives.
    MAKE_LOG_ERROR("%s", message.c_str());
    throw MakeScanException(message);
}

void MakeContext::note_failure(std::string cause)
{
    MAKE_LOG_WARNING("%s", cause.c_str());
    // Each cause is logged, but a later one does not replace the first, which is usually what led
    // to the rest.
    if (failure_cause.empty()) {
        failure_cause = std::move(cause);
    }
}

Target* MakeContext::add_prerequisite_to_target_list(std::string_view name,
                                                     std::optional<std::string> makefile_name)
{
    // A target already in the table is returned as it is, and makefile_name is then ignored.
    if (Target* found = target_info.get_target(name)) {
        return found;
    }
    auto target = std::make_shared<Target>(std::string(name), std::move(makefile_name), &global_variables());
    // Taken before the move, which empties the shared pointer.
    Target* raw = target.get();
    target_info.add_target(std::move(target));
    // Looks the name up again and compares: if the table does not hold this very object, raw may
    // already be destroyed, so null is returned and callers must allow for it.
    return target_info.get_target(name) == raw ? raw : nullptr;
}

}  // namespace recipe_loom

/*
 * The automatic variables of a rule ($@ $* $% $< $^ $+ $|) and their D and
 * F forms, by the found paths of the prerequisites.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "base/text.h"
#include "base/unique_words.h"
#include "eval/make_context.h"
#include "read/archive.h"

namespace recipe_loom {

namespace {

std::string found_path_of(const TargetInfo& targets, const std::string& name)
{
    const Target* target = targets.get_target(name);
    return target != nullptr && target->target_context.vpath ? *target->target_context.vpath : name;
}

// A variable as AutomaticStore makes it, untouched since.
bool is_plain_automatic(const Variable& var)
{
    return var.from_origin == Origin::automatic && !var.is_recursive && !var.is_target_specific
           && var.need_export == ExportMark::unspecified && !var.has_outside_value && var.org_value.empty()
           && !var.config.is_private && !var.config.is_override && !var.line_num && var.makefile
           && var.makefile->empty();
}

// Stores the automatic variables of one scope. A rule's scope is set up
// when its prerequisites are done and again before its recipe runs: the
// second time, the variables of the first take their new values in place.
// A scope that held no variables when its setup began gains each of the
// names as a new one, without a search; a scope set up before finds its
// variables where the names come in the same order.
class AutomaticStore {
public:
    AutomaticStore(VariableList& scope, bool scope_was_empty) : scope_(scope), fresh_(scope_was_empty) {}

    void store(std::string_view name, std::string value)
    {
        auto made = [&] { return std::make_shared<Variable>(std::string(name), std::move(value), false, Origin::automatic); };
        if (fresh_) {
            scope_.add_new_var(made());
            return;
        }
        if (Variable* own = scope_.own_var_from(name, hint_); own != nullptr && is_plain_automatic(*own)) {
            own->set_value(std::move(value));
            return;
        }
        scope_.add_var(made());
    }

    // The variable and its D and F forms, from the words of its value.
    void store_set(std::string_view name, const std::vector<std::string>& words);

private:
    VariableList& scope_;
    bool fresh_;
    // Where the next name is looked for first: a setup again stores the
    // names in the order of the first.
    std::size_t hint_ = 0;
};

void AutomaticStore::store_set(std::string_view name, const std::vector<std::string>& words)
{
    // Each word of the value, as blank-separated pieces (a value of one
    // empty word has an empty folder and file part).
    std::string value = join_words(words);
    std::string folders;
    std::string files;
    folders.reserve(value.size() + 2);
    files.reserve(value.size());
    std::string_view text = value;
    std::size_t start = 0;
    while (true) {
        std::size_t blank = text.find(' ', start);
        std::string_view piece = text.substr(start, blank == std::string_view::npos ? blank : blank - start);
        if (start > 0) {
            folders += ' ';
            files += ' ';
        }
        if (!piece.empty()) {
            std::string_view folder = folder_part(piece);
            folders += folder.empty() ? std::string_view(".") : folder;
        }
        files += file_part(piece);
        if (blank == std::string_view::npos) {
            break;
        }
        start = blank + 1;
    }
    std::string key(name);
    key += 'D';
    store(key, std::move(folders));
    key.back() = 'F';
    store(key, std::move(files));
    store(name, std::move(value));
}

// The seven variables with their D and F forms.
constexpr std::size_t kAutomaticCount = 21;

}  // namespace

void MakeContext::add_one_auto_var_set(std::string_view name, const std::vector<std::string>& words,
                                       VariableList& scope)
{
    AutomaticStore(scope, false).store_set(name, words);
}

void MakeContext::setup_automatic_variables(const Rule& rule, const Target& target, VariableList& scope)
{
    std::string at = target.found_path();
    if (!target.archive_member.empty() || is_archive_file(at)) {
        at = parse_ar_name(at).archive;
    }
    std::vector<std::string> first;
    UniqueWords normal(rule.prerequisites.size());
    std::vector<std::string> all;
    all.reserve(rule.prerequisites.size());
    UniqueWords order_only;
    for (const Prerequisite& prerequisite : rule.prerequisites) {
        std::string path = found_path_of(target_info, prerequisite.name);
        if (first.empty()) {
            first.push_back(path);
        }
        all.push_back(path);
        if (prerequisite.is_order_only) {
            order_only.add(std::move(path));
        } else {
            normal.add(std::move(path));
        }
    }
    std::vector<std::string> only_order;
    for (std::string& path : order_only.take()) {
        if (!normal.contains(path)) {
            only_order.push_back(std::move(path));
        }
    }
    AutomaticStore store(scope, scope.variables.empty());
    scope.variables.reserve(scope.variables.size() + kAutomaticCount);
    store.store_set("@", {at});
    store.store_set("*", {target.target_context.stem});
    store.store_set("%", {target.archive_member});
    store.store_set("<", first);
    store.store_set("^", normal.words());
    store.store_set("+", all);
    store.store_set("|", only_order);
}

}  // namespace recipe_loom

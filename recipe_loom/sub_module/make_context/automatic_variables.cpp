/*
 * The automatic variables of a rule ($@ $* $% $< $^ $+ $|) and their D and
 * F forms, by the found paths of the prerequisites.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "make_context/make_context.h"
#include "parse_tool/archive.h"
#include "utils/path_text.h"
#include "utils/text.h"

namespace recipe_loom {

namespace {

// Computes the automatic variables of one rule and target and stores them in the given scope.
// setup_automatic_variables walks the prerequisites once and sorts their found paths into lists;
// add_one_auto_var_set then turns each list into a joined value with its folder and file variants.
// Duplicates are judged by found path, not by written name, so two names found at one path count
// as one.
std::string found_path_of(const TargetInfo& targets, const std::string& name)
{
    const Target* target = targets.get_target(name);
    return target != nullptr && target->target_context.vpath ? *target->target_context.vpath : name;
}

void push_unique(std::vector<std::string>& words, std::string word)
{
    if (std::find(words.begin(), words.end(), word) == words.end()) {
        words.push_back(std::move(word));
    }
}

std::string folder_of_word(std::string_view word)
{
    if (word.empty()) {
        return {};
    }
    std::string_view folder = folder_part(word);
    // A word without a folder gives ".", so that a path built as folder, slash and file still
    // works.
    return folder.empty() ? std::string(".") : std::string(folder);
}

void store(VariableList& scope, std::string_view name, std::string value)
{
    scope.add_var(std::make_shared<Variable>(std::string(name), std::move(value), false, Origin::automatic));
}

}  // namespace

void MakeContext::add_one_auto_var_set(std::string_view name, const std::vector<std::string>& words,
                                       VariableList& scope)
{
    std::vector<std::string> folders;
    std::vector<std::string> files;
    // Each word of the value, as blank-separated pieces (a value of one
    // empty word has an empty folder and file part).
    std::string value = join_words(words);
    // Splitting happens after joining, so a path with a blank in it counts as two words: "my
    // dir/a.c" gives the folders ". dir" and the files "my a.c".
    for (std::string_view piece : split_at_blanks(value)) {
        folders.push_back(folder_of_word(piece));
        files.emplace_back(file_part(piece));
    }
    store(scope, std::string(name) + "D", join_words(folders));
    store(scope, std::string(name) + "F", join_words(files));
    // The value is moved away here, so this store has to follow the loop, whose pieces are views
    // into it.
    store(scope, name, std::move(value));
}

void MakeContext::setup_automatic_variables(const Rule& rule, const Target& target, VariableList& scope)
{
    std::string at = target.found_path();
    // For an archive target $@ is the archive alone: "lib(a.o)" becomes "lib", and the member goes
    // to $% below. A name without "(" passes through the parse unchanged.
    if (!target.archive_member.empty() || is_archive_file(at)) {
        at = parse_ar_name(at).archive;
    }
    std::vector<std::string> first;
    std::vector<std::string> normal;
    std::vector<std::string> all;
    std::vector<std::string> order_only;
    for (const Prerequisite& prerequisite : rule.prerequisites) {
        std::string path = found_path_of(target_info, prerequisite.name);
        if (first.empty()) {
            first.push_back(path);
        }
        all.push_back(path);
        if (prerequisite.is_order_only) {
            push_unique(order_only, path);
        } else {
            push_unique(normal, path);
        }
    }
    std::vector<std::string> only_order;
    // A path that is also a normal prerequisite is dropped from $|: "a: b | b" gives $^ as "b" and
    // $| as empty. This waits for the end of the walk because the normal mention may come after
    // the order-only one.
    for (std::string& path : order_only) {
        if (std::find(normal.begin(), normal.end(), path) == normal.end()) {
            only_order.push_back(std::move(path));
        }
    }
    add_one_auto_var_set("@", {at}, scope);
    add_one_auto_var_set("*", {target.target_context.stem}, scope);
    add_one_auto_var_set("%", {target.archive_member}, scope);
    // Without prerequisites the lists are empty, and the variables are still stored, with empty
    // values.
    add_one_auto_var_set("<", first, scope);
    add_one_auto_var_set("^", normal, scope);
    add_one_auto_var_set("+", all, scope);
    add_one_auto_var_set("|", only_order, scope);
}

}  // namespace recipe_loom

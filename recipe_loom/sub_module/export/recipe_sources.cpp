/*
 * The walk over a recipe sub-line's commands with the current folder and
 * the folder stack of shell conditionals.
 */
#include "export/recipe_sources.h"

#include <algorithm>

#include "base/make_logger.h"
#include "base/path_text.h"
#include "base/shell_words.h"
#include "base/text.h"
#include "export/source_suffix.h"
#include "read/glob.h"
#include "read/words.h"

namespace recipe_loom {

namespace {

// Works out which source files a recipe sub-line names by following its commands the way a shell
// would, without running them. Each command is split into trimmed words; a first pass over them
// updates the current folder and the stack of saved folders, and a second tests the words as paths
// or wildcards in that folder. The folder and the stack outlive a single command, so commands must
// be handled in line order for a "cd" to affect those after it.
std::string_view trim_word(std::string_view word)
{
    auto is_edge = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '|'; };
    while (!word.empty() && is_edge(word.front())) {
        word.remove_prefix(1);
    }
    while (!word.empty() && is_edge(word.back())) {
        word.remove_suffix(1);
    }
    return word;
}

std::vector<std::string> command_words(const std::string& command)
{
    std::optional<std::vector<std::string>> split = split_shell_words(command);
    std::vector<std::string> words;
    // A command that cannot be split stands as one trimmed word, so it is still tested as a single
    // name.
    if (!split) {
        MAKE_LOG_WARNING("Except:%s, command:%s.", "No closing quotation", command.c_str());
        words.emplace_back(trim(command));
    } else {
        words = std::move(*split);
    }
    for (std::string& word : words) {
        // Takes off a pipe sign glued to a name: "a.c|" becomes "a.c", and a lone "|" becomes an
        // empty word, which the search skips.
        std::string_view trimmed = trim_word(word);
        if (trimmed.size() != word.size()) {
            word = std::string(trimmed);
        }
    }
    return words;
}

}  // namespace

std::vector<std::string> search_source_files(std::string_view sub_line, std::string_view work_dir)
{
    std::vector<std::string> found;
    std::string current(work_dir);
    std::vector<std::string> saved;
    for (const std::string& command : parse_command_in_one_line(sub_line)) {
        std::vector<std::string> words = command_words(command);
        bool has_cd = false;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (word == "if") {
                saved.push_back(current);
            } else if (word == "elif" || word == "else") {
                if (!saved.empty()) {
                    // The saved folder stays on the stack, because a further branch or "fi" needs
                    // it again. From /w, "if x; then cd sub; else cat a.c; fi" looks for /w/a.c,
                    // not /w/sub/a.c.
                    current = saved.back();
                }
            } else if (word == "fi") {
                if (!saved.empty()) {
                    current = saved.back();
                    saved.pop_back();
                }
            }
            // Matches at any position, as in "then cd sub", but only the first "cd" of a command
            // counts; without a folder after it, the current one stays.
            if (word == "cd" && !has_cd) {
                has_cd = true;
                if (i + 1 < words.size()) {
                    current = absolute_path(current, words[i + 1]);
                }
            }
        }
        if (has_cd) {
            continue;
        }
        auto take = [&](const std::string& match) {
            if (!has_source_suffix(match) || !path_exists(current, match)) {
                return;
            }
            std::string path = absolute_path(current, match);
            if (std::find(found.begin(), found.end(), path) == found.end()) {
                found.push_back(std::move(path));
            }
        };
        for (const std::string& word : words) {
            if (word.empty()) {
                continue;
            }
            if (!has_wildcard(word)) {
                take(word);
                continue;
            }
            for (const std::string& match : glob(current, word)) {
                take(match);
            }
        }
    }
    return found;
}

}  // namespace recipe_loom

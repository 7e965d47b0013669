/*
 * dir, notdir, suffix, basename, addsuffix, addprefix, join, wildcard,
 * realpath, abspath.
 */
#include "eval/file_name_functions.h"

#include <algorithm>

#include "base/path_text.h"
#include "eval/make_context.h"
#include "read/glob.h"
#include "read/words.h"

namespace recipe_loom {

namespace {

// Where the extension of the word begins, or npos: the last "." of the last
// path part that is not among the part's leading dots.
std::size_t extension_start(std::string_view word)
{
    std::size_t part = word.rfind('/');
    part = part == std::string_view::npos ? 0 : part + 1;
    std::size_t first = part;
    // Leading dots belong to the name: ".profile" has first at 1 and its only dot at 0, so it has
    // no extension, while "a/..b.c" has first at 4 and its last dot at 5, giving ".c".
    while (first < word.size() && word[first] == '.') {
        ++first;
    }
    std::size_t dot = word.rfind('.');
    // The test against first also rejects a dot in a folder name: in "src.d/main" the last dot is
    // at 3 and the last part begins at 6.
    return dot == std::string_view::npos || dot < first ? std::string_view::npos : dot;
}

// Calls fn(word) for each word, writing a blank between the results.
template <typename Words, typename Fn>
void for_each_word(std::string& out, const Words& words, Fn&& fn)
{
    // The flag follows the words and not whether out is empty, so text already in out does not
    // bring a leading blank.
    bool first = true;
    for (const auto& word : words) {
        if (!first) {
            out += ' ';
        }
        first = false;
        fn(std::string_view(word));
    }
}

}  // namespace

void FuncDir::process(std::string& out)
{
    for_each_word(out, blank_words(argument(0)), [&](std::string_view word) {
        if (word.find('/') == std::string_view::npos) {
            out += "./";
            return;
        }
        out += folder_part(word);
        out += '/';
    });
}

void FuncNotDir::process(std::string& out)
{
    for_each_word(out, blank_words(argument(0)), [&](std::string_view word) { out += file_part(word); });
}

void FuncSuffix::process(std::string& out)
{
    // The suffixes are collected before anything is written, so a word without one leaves no stray
    // blank: "a.c b c.o" gives ".c .o". They are views into words, which must therefore outlive
    // the writing below.
    std::vector<std::string_view> suffixes;
    std::vector<std::string> words = parse_all_words(argument(0));
    for (std::string_view word : words) {
        std::size_t dot = extension_start(word);
        if (dot != std::string_view::npos) {
            suffixes.push_back(word.substr(dot));
        }
    }
    for_each_word(out, suffixes, [&](std::string_view suffix) { out += suffix; });
}

void FuncBaseName::process(std::string& out)
{
    // Without an extension the start is npos, and substr then takes the whole word: "a.c b" gives
    // "a b".
    for_each_word(out, parse_all_words(argument(0)),
                  [&](std::string_view word) { out += word.substr(0, extension_start(word)); });
}

void FuncAddSuffix::process(std::string& out)
{
    for_each_word(out, blank_words(argument(1)), [&](std::string_view word) {
        out += word;
        out += argument(0);
    });
}

void FuncAddPrefix::process(std::string& out)
{
    for_each_word(out, blank_words(argument(1)), [&](std::string_view word) {
        out += argument(0);
        out += word;
    });
}

void FuncJoin::process(std::string& out)
{
    std::vector<std::string_view> left = blank_words(argument(0));
    std::vector<std::string_view> right = blank_words(argument(1));
    // The longer list sets the count, and its surplus words pass through alone: "a b c" joined
    // with ".x .y" gives "a.x b.y c".
    std::size_t count = std::max(left.size(), right.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            out += ' ';
        }
        if (i < left.size()) {
            out += left[i];
        }
        if (i < right.size()) {
            out += right[i];
        }
    }
}

void FuncWildCard::process(std::string& out)
{
    const std::string& folder = make_context.work_dir();
    bool first = true;
    for (std::string_view pattern : blank_words(argument(0))) {
        std::vector<std::string> found = glob(folder, pattern);
        // Sorting is done per pattern, so the results keep the order of the patterns, and a file
        // matched by two patterns is listed twice.
        std::sort(found.begin(), found.end());
        std::size_t slash = pattern.rfind('/');
        std::string_view written_folder =
            slash == std::string_view::npos ? std::string_view() : pattern.substr(0, slash + 1);
        bool keep_folder = !has_wildcard(written_folder);
        for (const std::string& path : found) {
            out += first ? "" : " ";
            first = false;
            if (keep_folder) {
                out += written_folder;
                out += file_part(path);
            } else {
                out += path;
            }
        }
    }
}

void FuncRealPath::process(std::string& out)
{
    const std::string& folder = make_context.work_dir();
    bool first = true;
    for (std::string_view word : blank_words(argument(0))) {
        std::string path = absolute_path(folder, word);
        // The check comes before the blank is written, so a skipped path leaves no gap and the
        // flag still marks the first path kept.
        if (!path_exists("", path)) {
            continue;
        }
        out += first ? "" : " ";
        first = false;
        out += path;
    }
}

void FuncAbsPath::process(std::string& out)
{
    const std::string& folder = make_context.work_dir();
    // Existence is not checked here, unlike in realpath, so every word yields a path.
    for_each_word(out, white_space_words(argument(0)),
                  [&](std::string_view word) { out += absolute_path(folder, word); });
}

}  // namespace recipe_loom

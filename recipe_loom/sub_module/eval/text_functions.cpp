/*
 * subst, patsubst, strip, findstring, filter, filter-out, sort.
 */
#include "eval/text_functions.h"

#include <algorithm>

#include "read/pattern.h"

namespace recipe_loom {

namespace {

// A filter pattern with both "\" and "%": every "\%" becomes "%", then the
// first half (rounded down) of the backslashes left are removed.
std::string unescaped_filter_pattern(std::string_view pattern)
{
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
            text += '%';
            ++i;
        } else {
            text += pattern[i];
        }
    }
    // Counted after the "\%" pairs are gone. For a\\b\% the text is now a\\b% with two
    // backslashes, so one is removed and a\b% is left.
    std::size_t remove = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\\')) / 2;
    std::string out;
    for (char c : text) {
        if (c == '\\' && remove > 0) {
            --remove;
            continue;
        }
        out += c;
    }
    return out;
}

// One pattern of filter, read once for all words.
class FilterPattern {
public:
    // The backslash case is tested first because such a pattern is no wildcard here: a\%b accepts
    // only the word a%b. With "%" alone the Pattern is built once and used for every word.
    explicit FilterPattern(std::string_view text) : text_(text)
    {
        bool percent = text.find('%') != std::string_view::npos;
        if (percent && text.find('\\') != std::string_view::npos) {
            kind_ = Kind::equal;
            equal_ = unescaped_filter_pattern(text);
        } else if (percent) {
            kind_ = Kind::pattern;
            pattern_.emplace(text);
        }
    }

    bool accepts(std::string_view word) const
    {
        switch (kind_) {
        case Kind::pattern:
            return pattern_->is_match(word);
        case Kind::equal:
            return word == equal_;
        case Kind::word:
            break;
        }
        return word == text_;
    }

private:
    // A pattern without "%" accepts only the word itself (filter core.o
    // keeps core.o, not uncore.o).
    enum class Kind { pattern, equal, word };
    // A view, not a copy: the text given to the constructor must outlive this object.
    std::string_view text_;
    Kind kind_ = Kind::word;
    std::string equal_;
    std::optional<Pattern> pattern_;
};

}  // namespace

void FuncSubstitute::process(std::string& out)
{
    const std::string& from = argument(0);
    const std::string& to = argument(1);
    std::string_view text = argument(2);
    // An empty search text needs its own path, as the loop below would find it at start each time
    // and never move on. With "-" as the replacement, "ab" gives "-a-b-" and an empty text gives
    // "-".
    if (from.empty()) {
        for (char c : text) {
            out += to;
            out += c;
        }
        out += to;
        return;
    }
    // Goes from left to right and continues behind each hit in the source text, so hits do not
    // overlap and replacements are not searched again: "aa" to "b" in "aaa" gives "ba".
    std::size_t start = 0;
    while (true) {
        std::size_t hit = text.find(from, start);
        if (hit == std::string_view::npos) {
            out.append(text.substr(start));
            return;
        }
        out.append(text.substr(start, hit - start));
        out += to;
        start = hit + from.size();
    }
}

void FuncPatternSubstitute::process(std::string& out)
{
    Pattern from(argument(0));
    // Without a "%" the text is passed on untouched, with its spacing; even a word equal to the
    // first argument stays.
    if (!from.is_pattern()) {
        out += argument(2);
        return;
    }
    // A copy, because the loop edits it; the words below are views into it, so it must not change
    // after the split.
    std::string text = argument(2);
    for (std::size_t at = text.find("\\ "); at != std::string::npos; at = text.find("\\ ", at)) {
        text.erase(at, 1);
        ++at;
    }
    std::string_view to = argument(1);
    bool first = true;
    for (std::string_view word : blank_words(text)) {
        if (!first) {
            out += ' ';
        }
        first = false;
        if (from.is_match(word)) {
            out += replace_pattern_percent(to, from.get_stem(word));
        } else {
            out += word;
        }
    }
}

void FuncStrip::process(std::string& out) { append_joined(out, white_space_words(argument(0))); }

void FuncFindString::process(std::string& out)
{
    // The first argument is sought as one string, blanks included. An empty one is always found
    // but adds nothing.
    if (argument(1).find(argument(0)) != std::string::npos) {
        out += argument(0);
    }
}

// Kept words stay in their order, repeats included. Without patterns any_of is false for each
// word, so nothing is kept.
void FuncFilter::process(std::string& out)
{
    std::vector<FilterPattern> patterns;
    for (std::string_view text : blank_words(argument(0))) {
        patterns.emplace_back(text);
    }
    bool first = true;
    for (std::string_view word : blank_words(argument(1))) {
        bool kept = std::any_of(patterns.begin(), patterns.end(),
                                [&](const FilterPattern& pattern) { return pattern.accepts(word); });
        if (kept) {
            out += first ? "" : " ";
            out += word;
            first = false;
        }
    }
}

void FuncFilterOut::process(std::string& out)
{
    // Uses Pattern directly rather than FilterPattern, so a pattern with a backslash does not take
    // filter's equality path. Without patterns every word is kept.
    std::vector<Pattern> patterns;
    for (std::string_view text : blank_words(argument(0))) {
        patterns.emplace_back(text);
    }
    bool first = true;
    for (std::string_view word : blank_words(argument(1))) {
        bool matched = std::any_of(patterns.begin(), patterns.end(),
                                   [&](const Pattern& pattern) { return pattern.is_match(word); });
        if (!matched) {
            out += first ? "" : " ";
            out += word;
            first = false;
        }
    }
}

void FuncSort::process(std::string& out)
{
    std::vector<std::string_view> words = blank_words(argument(0));
    // std::unique drops only equal neighbours, so the sort must come first. Bytes are compared,
    // which puts capitals before small letters: "b a B a" gives "B a b".
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    append_joined(out, words);
}

}  // namespace recipe_loom

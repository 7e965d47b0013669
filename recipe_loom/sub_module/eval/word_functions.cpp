/*
 * word, wordlist, words, firstword, lastword.
 */
#include "eval/word_functions.h"

#include <algorithm>

#include "base/make_logger.h"
#include "eval/make_context.h"

namespace recipe_loom {

namespace {

// The number of the argument text, or none after logging why it is none.
std::optional<long long> number_of(const std::string& text)
{
    std::optional<long long> number = read_integer(text);
    if (!number) {
        // This only logs; the callers end the run with a message that names their own argument.
        MAKE_LOG_WARNING("Except:%s.", ("invalid literal for int() with base 10: '" + text + "'").c_str());
    }
    return number;
}

}  // namespace

void FuncWord::process(std::string& out)
{
    std::optional<long long> n = number_of(argument(0));
    if (!n) {
        // This call must not return, because the next test reads *n.
        make_context.fail_at_current_place("non-numeric first argument to 'word' function: '" + argument(0) + "'");
    }
    if (*n < 1) {
        make_context.fail_at_current_place("first argument to 'word' function must be greater than 0");
    }
    std::vector<std::string_view> words = white_space_words(argument(1));
    // Here n is at least 1, so the unsigned cast keeps its value: 2 on "a b c" takes index 1, "b".
    // A number past the last word adds nothing.
    if (static_cast<unsigned long long>(*n) <= words.size()) {
        out += words[static_cast<std::size_t>(*n - 1)];
    }
}

void FuncWordList::process(std::string& out)
{
    std::optional<long long> start = number_of(argument(0));
    if (!start) {
        make_context.fail_at_current_place("non-numeric first argument to 'wordlist' function: '" + argument(0) + "'");
    }
    // Both numbers are read before the range check, so with 0 and x the complaint is about x.
    std::optional<long long> end = number_of(argument(1));
    if (!end) {
        make_context.fail_at_current_place("non-numeric second argument to 'wordlist' function: '" + argument(1)
                                           + "'");
    }
    if (*start < 1) {
        make_context.fail_at_current_place("invalid first argument to 'wordlist' function: '" + std::to_string(*start)
                                           + "'");
    }
    std::vector<std::string_view> words = white_space_words(argument(2));
    long long count = static_cast<long long>(words.size());
    // An end below 1 is no error: it is less than start, so the result is empty. Returning here
    // also keeps the iterator range below from running backwards.
    if (*start > count || *start > *end) {
        return;
    }
    // With 2 and 9 on "a b c", last becomes 3 and indexes 1 and 2 are picked, "b c".
    long long last = std::min(*end, count);
    std::vector<std::string_view> picked(words.begin() + (*start - 1), words.begin() + last);
    append_joined(out, picked);
}

// Counts with blank_words, unlike the other functions here, which split with white_space_words.
void FuncWords::process(std::string& out) { out += std::to_string(blank_words(argument(0)).size()); }

void FuncFirstWord::process(std::string& out)
{
    std::vector<std::string_view> words = white_space_words(argument(0));
    // Calling front() on an empty vector is undefined, so an empty list adds nothing.
    if (!words.empty()) {
        out += words.front();
    }
}

void FuncLastWord::process(std::string& out)
{
    std::vector<std::string_view> words = white_space_words(argument(0));
    if (!words.empty()) {
        out += words.back();
    }
}

}  // namespace recipe_loom

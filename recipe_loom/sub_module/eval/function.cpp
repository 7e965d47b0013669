/*
 * The Function base: argument expansion, word cutting and numbers.
 */
#include "eval/function.h"

#include <charconv>

#include "base/text.h"
#include "eval/expand.h"

namespace recipe_loom {

// The arguments vector is kept by reference and its views are not copied, so both the vector and
// the text they point into must outlive the object.
Function::Function(std::string_view name, VariableList& variables, MakeContext& make_context,
                   const std::vector<std::string_view>& arguments, bool expands_own_arguments)
    : name(name), variables(variables), make_context(make_context), arguments(arguments)
{
    // When the class expands its own arguments, expanded_arguments stays unset here; argument()
    // then gives "" and joined_arguments() gives nothing, so such a class works through
    // expand_argument().
    if (!expands_own_arguments) {
        set_arguments();
    }
}

void Function::set_arguments()
{
    // Filled aside and moved in only when complete, so an expansion that throws leaves no
    // half-filled list behind.
    std::vector<std::string> expanded;
    expanded.reserve(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        expanded.push_back(expand_argument(i));
    }
    expanded_arguments = std::move(expanded);
}

std::string Function::expand_argument(std::size_t i) const
{
    // An index past the end gives "", so an optional argument can be asked for without checking
    // the count.
    return i < arguments.size() ? expand(arguments[i], variables, make_context) : std::string();
}

const std::string& Function::argument(std::size_t i) const
{
    // Static because a reference is returned: it must stay valid after the call.
    static const std::string empty;
    return expanded_arguments && i < expanded_arguments->size() ? (*expanded_arguments)[i] : empty;
}

std::string Function::joined_arguments(std::size_t from) const
{
    std::string out;
    if (!expanded_arguments) {
        return out;
    }
    for (std::size_t i = from; i < expanded_arguments->size(); ++i) {
        if (i > from) {
            out += ',';
        }
        out += (*expanded_arguments)[i];
    }
    return out;
}

std::vector<std::string_view> white_space_words(std::string_view text) { return split_white(text); }

std::vector<std::string_view> blank_words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t blank = text.find(' ', start);
        std::size_t end = blank == std::string_view::npos ? text.size() : blank;
        // Two blanks in a row enclose an empty piece, which is skipped: "a  b" gives "a" at 0,
        // nothing at 2 and "b" at 3.
        if (end > start) {
            words.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

void append_joined(std::string& out, const std::vector<std::string_view>& words)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            out += ' ';
        }
        out += words[i];
    }
}

std::optional<long long> read_integer(std::string_view text)
{
    text = trim(text);
    // std::from_chars reads a "-" but no "+", so the plus is cut off first; without the check
    // below, "+-5" would then pass as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12x" stops before the "x" and is refused by the end check; a number too large for long long
    // sets the error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace recipe_loom

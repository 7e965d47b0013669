/*
 * Pattern: finding the stem marker, escapes, matching and stems.
 */
#include "read/pattern.h"

#include "base/text.h"

namespace recipe_loom {

namespace {

// The text with every "\%" run resolved: before each "%", n backslashes
// become n/2 (the "%" is literal when n is odd, and is kept either way).
std::string resolve_percent_escapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        // The count stops at start, so backslashes already copied are not used again and the
        // length below cannot fall under zero. For "a\\\%b", n is 3: "a" is copied, then one
        // backslash and a literal "%", and "b" follows after the loop.
        std::size_t n = backslashes_before(text, i, start);
        out.append(text.substr(start, i - start - n));
        out.append(n / 2, '\\');
        out += '%';
        start = i + 1;
    }
    out.append(text.substr(start));
    return out;
}

}  // namespace

std::size_t find_pattern_percent(std::string_view text, std::size_t* backslashes)
{
    int depth = 0;
    char closer = 0;
    char opener = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Inside a reference only brackets of its own kind are counted and "%" is passed over, so
        // in "$(a:%=b)%" the last "%" is the one found.
        if (depth > 0) {
            if (c == opener) {
                ++depth;
            } else if (c == closer) {
                --depth;
            }
            continue;
        }
        if (c == '$' && i + 1 < text.size() && (text[i + 1] == '(' || text[i + 1] == '{')) {
            opener = text[i + 1];
            closer = opener == '(' ? ')' : '}';
            depth = 1;
            ++i;
            continue;
        }
        if (c == '%') {
            std::size_t n = backslashes_before(text, i);
            // An odd run escapes this "%" and the search goes on. When nothing is found,
            // *backslashes is left untouched, so callers set it to 0 first.
            if (n % 2 == 0) {
                if (backslashes != nullptr) {
                    *backslashes = n;
                }
                return i;
            }
        }
    }
    return std::string_view::npos;
}

Pattern::Pattern(std::string_view text) : original(text)
{
    std::size_t n = 0;
    std::size_t percent = find_pattern_percent(text, &n);
    if (percent == std::string_view::npos) {
        // _suffix stays unset here, and that alone makes is_pattern() false and is_match() compare
        // the whole text.
        _prefix = resolve_percent_escapes(text);
        return;
    }
    // For "a\\%b", n is 2 and percent is 3: the prefix becomes "a" with one backslash and the
    // suffix "b". The suffix is stored as written, so a later "%" in it is plain text.
    std::string before = resolve_percent_escapes(text.substr(0, percent - n));
    before.append(n / 2, '\\');
    _prefix = std::move(before);
    _suffix = std::string(text.substr(percent + 1));
}

bool Pattern::is_match(std::string_view text) const
{
    if (!_suffix) {
        return text == _prefix;
    }
    // The length test keeps prefix and suffix from sharing characters: "aba" starts with "ab" and
    // ends with "ba" but does not match "ab%ba".
    return text.size() >= _prefix.size() + _suffix->size() && text.starts_with(_prefix)
           && text.ends_with(*_suffix);
}

std::string_view Pattern::get_stem(std::string_view text) const
{
    std::size_t tail = _suffix ? _suffix->size() : 0;
    if (text.size() < _prefix.size() + tail) {
        return {};
    }
    // The stem is a view into the caller's text and lives no longer than it. With "lib%.a",
    // "libfoo.a" gives 8 - 3 - 2 = 3 characters, "foo".
    return text.substr(_prefix.size(), text.size() - _prefix.size() - tail);
}

std::string replace_pattern_percent(std::string_view text, std::string_view stem)
{
    std::size_t n = 0;
    std::size_t percent = find_pattern_percent(text, &n);
    if (percent == std::string_view::npos) {
        return std::string(text);
    }
    // Only the part before the marker has its escapes resolved, the same split the Pattern
    // constructor makes. The stem goes in as it is, so a "%" in it is not looked at again.
    std::string out = resolve_percent_escapes(text.substr(0, percent - n));
    out.append(n / 2, '\\');
    out += stem;
    out += text.substr(percent + 1);
    return out;
}

}  // namespace recipe_loom

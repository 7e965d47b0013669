/*
 * Reading the compiler's dependency rule (see zul_dep_file.h).
 */
#include "parse/zul_dep_file.h"

#include <stdlib.h>
#include <string.h>

#include "classify/zul_file_type.h"
#include "trace/zul_trace_record.h"
#include "util/zul_bytes.h"
#include "util/zul_text.h"

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t'; }

/* Reads a rule's words one at a time, undoing the escapes. */
class DepRuleReader {
public:
    explicit DepRuleReader(const char* text) : p_(text) {}

    /* The next word into word; false at the end of the rule. A word ending in
     * an unescaped ':' is the target part (target_end set). */
    bool next(ZulBytes& word, bool* target_end);

private:
    /* Skips blanks and line continuations; false at the end of the rule. */
    bool skip_space();
    /* Handles a run of backslashes; false when the run ends the word. */
    bool take_backslashes(ZulBytes& word, bool* ok);

    const char* p_;
};

bool DepRuleReader::skip_space()
{
    for (;;) {
        if (is_separator(*p_)) {
            ++p_;
        } else if (p_[0] == '\\' && p_[1] == '\n') {
            p_ += 2;
        } else if (p_[0] == '\\' && p_[1] == '\r' && p_[2] == '\n') {
            p_ += 3;
        } else {
            return *p_ != '\0' && *p_ != '\n' && *p_ != '\r';
        }
    }
}

bool DepRuleReader::take_backslashes(ZulBytes& word, bool* ok)
{
    size_t run = 0;
    while (p_[run] == '\\') {
        ++run;
    }
    const char after = p_[run];
    if (is_separator(after)) {
        // 2n backslashes and a blank: n backslashes, then the word ends;
        // 2n + 1: n backslashes and a blank inside the name.
        for (size_t i = 0; i < run / 2; ++i) {
            *ok = *ok && word.append("\\", 1);
        }
        p_ += run;
        if (run % 2 == 0) {
            return false;
        }
        *ok = *ok && word.append(p_, 1);
        ++p_;
        return true;
    }
    if ((after == '\n' || (after == '\r' && p_[run + 1] == '\n')) && run % 2 == 1) {
        // A line continuation ends the word.
        for (size_t i = 0; i + 1 < run; ++i) {
            *ok = *ok && word.append("\\", 1);
        }
        p_ += run - 1;
        return false;
    }
    if (after == '#' && run == 1) {
        *ok = *ok && word.append("#", 1);
        p_ += 2;
        return true;
    }
    for (size_t i = 0; i < run; ++i) {
        *ok = *ok && word.append("\\", 1);
    }
    p_ += run;
    return true;
}

bool DepRuleReader::next(ZulBytes& word, bool* target_end)
{
    word.clear();
    *target_end = false;
    if (!skip_space()) {
        return false;
    }
    bool ok = true;
    while (*p_ != '\0' && *p_ != '\n' && *p_ != '\r' && !is_separator(*p_)) {
        if (*p_ == '\\') {
            if (!take_backslashes(word, &ok)) {
                break;
            }
            continue;
        }
        if (p_[0] == '$' && p_[1] == '$') {
            ok = ok && word.append("$", 1);
            p_ += 2;
            continue;
        }
        if (*p_ == ':' && (is_separator(p_[1]) || p_[1] == '\0' || p_[1] == '\n' || p_[1] == '\r' ||
                           p_[1] == '\\')) {
            *target_end = true;
            ++p_;
            break;
        }
        ok = ok && word.append(p_, 1);
        ++p_;
    }
    return ok;
}

/* The word's bytes as a new text. */
char* word_text(const ZulBytes& word)
{
    char* text = static_cast<char*>(malloc(word.size() + 1));
    if (text != nullptr) {
        if (word.size() > 0) {
            memcpy(text, word.data(), word.size());
        }
        text[word.size()] = '\0';
    }
    return text;
}

}  // namespace

int zul_parse_dep_rule(const char* text, char** source, struct zul_trace_file** headers)
{
    if (text == nullptr || source == nullptr || headers == nullptr) {
        return -1;
    }
    *source = nullptr;
    if (zul_starts_with(text, "-:")) {
        return -1;
    }
    DepRuleReader reader(text);
    ZulBytes word;
    bool target_end = false;
    // The target part: words up to the one ending in ':'.
    for (;;) {
        if (!reader.next(word, &target_end)) {
            return -1;
        }
        if (target_end) {
            break;
        }
    }
    bool colon = false;
    while (reader.next(word, &colon)) {
        if (word.size() == 0) {
            continue;
        }
        char* name = word_text(word);
        if (name == nullptr) {
            free(*source);
            *source = nullptr;
            return -1;
        }
        if (*source == nullptr) {
            *source = name;
            continue;
        }
        int added = zul_append_trace_file(headers, name, ZUL_FILE_HEADER);
        free(name);
        if (added < 0) {
            return -1;
        }
    }
    return *source != nullptr ? 0 : -1;
}

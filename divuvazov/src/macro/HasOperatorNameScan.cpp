/*
 * The scan for __has_ questions in raw bytes.
 */
#include "macro/HasOperatorNameScan.h"

#include <cstring>
#include <string>
#include <string_view>

#include "macro/HasOperator.h"

namespace Divuvazov {

namespace {

// Compares byte values directly, so the locale plays no part, and a byte above 127 ends a name.
bool IsNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Folds only the bytes read from the file: lower must already be in lower case, and the caller
// must make sure that length bytes can be read at that place.
bool SameLetters(const unsigned char* at, const char* lower, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = at[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<unsigned char>(c - 'A' + 'a');
        }
        if (c != static_cast<unsigned char>(lower[i])) {
            return false;
        }
    }
    return true;
}

// The word after "has_" and the operator it stands for.
struct Suffix {
    const char* word;
    HasOperatorKind kind;
};
// The order is free, because a word is compared from just after "has_" and must end the
// identifier: "has_cpp_attribute" cannot match "attribute".
constexpr Suffix SUFFIXES[] = {
    {"builtin", HasOperatorKind::BUILTIN},
    {"attribute", HasOperatorKind::ATTRIBUTE},
    {"cpp_attribute", HasOperatorKind::CPP_ATTRIBUTE},
    {"c_attribute", HasOperatorKind::C_ATTRIBUTE},
};

// A forward reader over the bytes. Each step first skips spaces and tabs, and a step that fails
// leaves the cursor behind them. A line break is not skipped, so a question spread over two lines
// is not found.
class Cursor {
public:
    Cursor(const unsigned char* data, std::size_t size, std::size_t at) : data(data), size(size), at(at) {}

    void SkipBlanks()
    {
        while (at < size && (data[at] == ' ' || data[at] == '\t')) {
            ++at;
        }
    }
    bool Take(char c)
    {
        SkipBlanks();
        if (at < size && data[at] == static_cast<unsigned char>(c)) {
            ++at;
            return true;
        }
        return false;
    }
    // Appends to out instead of replacing it, which lets the caller build "gnu::unused" in one
    // string from two calls.
    bool Name(std::string& out)
    {
        SkipBlanks();
        if (at >= size || !IsNameByte(data[at]) || (data[at] >= '0' && data[at] <= '9')) {
            return false;
        }
        const std::size_t start = at;
        while (at < size && IsNameByte(data[at])) {
            ++at;
        }
        out.append(reinterpret_cast<const char*>(data + start), at - start);
        return true;
    }
    bool TakeScope()
    {
        SkipBlanks();
        // Both colons must lie within the data; a single ":" is left unread.
        if (at + 1 < size && data[at] == ':' && data[at + 1] == ':') {
            at += 2;
            return true;
        }
        return false;
    }

private:
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
};

// The operator named by the identifier that holds "has_" at pos, and the
// end of that identifier; NONE when the identifier ends otherwise.
HasOperatorKind OperatorAt(const unsigned char* data, std::size_t size, std::size_t pos, std::size_t& end)
{
    const std::size_t word = pos + 4;
    for (const Suffix& suffix : SUFFIXES) {
        const std::size_t length = std::strlen(suffix.word);
        // The length test comes first, so that neither SameLetters nor the look at the following
        // byte reads past the end.
        if (word + length <= size && SameLetters(data + word, suffix.word, length) &&
            (word + length == size || !IsNameByte(data[word + length]))) {
            end = word + length;
            return suffix.kind;
        }
    }
    return HasOperatorKind::NONE;
}

}  // namespace

// Whatever stands before "has_" in the identifier is ignored. For "__glibc_has_attribute ( gnu ::
// unused )" the kind is ATTRIBUTE, the operand becomes "gnu::unused", and the query carries the
// name "__has_attribute". Repeated questions are appended again.
void ScanHasOperatorQuestions(const unsigned char* data, std::size_t size, std::vector<HasOperatorQuery>& out)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* needle : {"has_", "HAS_"}) {
        // The search resumes just behind the needle, not behind the question, so in
        // "has_has_builtin" the second "has_" is still tried after the first gave NONE.
        for (std::size_t pos = text.find(needle); pos != std::string_view::npos; pos = text.find(needle, pos + 4)) {
            std::size_t end = 0;
            const HasOperatorKind kind = OperatorAt(data, size, pos, end);
            if (kind == HasOperatorKind::NONE) {
                continue;
            }
            Cursor cursor(data, size, end);
            std::string name;
            if (!cursor.Take('(') || !cursor.Name(name)) {
                continue;
            }
            if (cursor.TakeScope()) {
                name += "::";
                if (!cursor.Name(name)) {
                    continue;
                }
            }
            if (cursor.Take(')')) {
                // The operator's own name replaces the wrapper's; it is not null here, since each
                // kind in SUFFIXES also has a name in HasOperatorName.
                out.push_back({HasOperatorName(kind), std::move(name)});
            }
        }
    }
}

}  // namespace Divuvazov

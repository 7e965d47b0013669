/*
 * The pretty layout and the string escapes of the JSON text.
 */
#include "export/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace recipe_loom {

namespace {

constexpr std::size_t kIndent = 4;
// The size of the pieces handed to a sink.
constexpr std::size_t kPieceBytes = 32 * 1024;
constexpr char kHex[] = "0123456789abcdef";

// A byte the text cannot hold as it is: a control character, DEL, a quote,
// a backslash, or a byte past ASCII.
bool is_special(unsigned char c)
{
    return c < 0x20 || c >= 0x7f || c == '"' || c == '\\';
}

// The first special byte at or after `from`, or the text's size. Eight
// bytes are looked at together: a word none of whose bytes can be special
// is passed over whole (the test may take a plain word for a special one,
// never the other way round; the bytes of such a word are then looked at
// one by one).
std::size_t first_special(std::string_view text, std::size_t from)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    auto has_zero_byte = [](std::uint64_t word) { return (word - kOnes) & ~word & kHighs; };
    std::size_t at = from;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        std::uint64_t special = (word & kHighs) | ((word - kOnes * 0x20) & ~word & kHighs)
                                | has_zero_byte(word ^ (kOnes * '"')) | has_zero_byte(word ^ (kOnes * '\\'))
                                | has_zero_byte(word ^ (kOnes * 0x7f));
        if (special == 0) {
            continue;
        }
        for (std::size_t end = at + 8; at < end; ++at) {
            if (is_special(static_cast<unsigned char>(text[at]))) {
                return at;
            }
        }
        at -= 8;
    }
    for (; at < text.size(); ++at) {
        if (is_special(static_cast<unsigned char>(text[at]))) {
            return at;
        }
    }
    return text.size();
}

}  // namespace

void JsonWriter::grow(std::size_t n)
{
    out_.resize(std::max({out_.size() * 2, used_ + n, std::size_t(256)}));
}

void JsonWriter::put(std::string_view text)
{
    if (!text.empty()) {
        std::memcpy(room(text.size()), text.data(), text.size());
    }
}

void JsonWriter::newline_and_indent(std::size_t depth)
{
    if (sink_ && used_ >= kPieceBytes) {
        flush();
    }
    std::size_t blanks = depth * kIndent;
    char* at = room(1 + blanks);
    *at = '\n';
    std::memset(at + 1, ' ', blanks);
}

void JsonWriter::before_value()
{
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!counts_.empty()) {
        if (counts_.back()++ > 0) {
            put(',');
        }
        newline_and_indent(counts_.size());
    }
}

void JsonWriter::open(char bracket)
{
    before_value();
    put(bracket);
    counts_.push_back(0);
}

void JsonWriter::close(char bracket)
{
    bool empty = counts_.back() == 0;
    counts_.pop_back();
    if (!empty) {
        newline_and_indent(counts_.size());
    }
    put(bracket);
}

void JsonWriter::begin_object() { open('{'); }
void JsonWriter::end_object() { close('}'); }
void JsonWriter::begin_array() { open('['); }
void JsonWriter::end_array() { close(']'); }

void JsonWriter::key(std::string_view name)
{
    before_value();
    string(name);
    put(": ");
    after_key_ = true;
}

void JsonWriter::string(std::string_view text)
{
    std::size_t start = used_;
    put('"');
    std::size_t plain = 0;
    for (std::size_t i = first_special(text, 0); i < text.size(); i = first_special(text, i + 1)) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        put(text.substr(plain, i - plain));
        plain = i + 1;
        if (c >= 0x80) {
            // Past ASCII the library's own UTF-8 decoding decides the
            // escapes and the replacement of bytes that are not UTF-8.
            used_ = start;
            put(nlohmann::ordered_json(std::string(text)).dump(-1, ' ', true,
                                                              nlohmann::ordered_json::error_handler_t::replace));
            return;
        }
        switch (c) {
        case '"':
            put("\\\"");
            break;
        case '\\':
            put("\\\\");
            break;
        case '\b':
            put("\\b");
            break;
        case '\f':
            put("\\f");
            break;
        case '\n':
            put("\\n");
            break;
        case '\r':
            put("\\r");
            break;
        case '\t':
            put("\\t");
            break;
        default: {
            char* at = room(6);
            std::memcpy(at, "\\u00", 4);
            at[4] = kHex[c >> 4];
            at[5] = kHex[c & 0xf];
        }
        }
    }
    put(text.substr(plain));
    put('"');
}

void JsonWriter::value(std::string_view text)
{
    before_value();
    string(text);
}

void JsonWriter::value(bool flag)
{
    before_value();
    put(flag ? std::string_view("true") : std::string_view("false"));
}

void JsonWriter::value(std::int64_t number)
{
    before_value();
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void JsonWriter::null()
{
    before_value();
    put("null");
}

void JsonWriter::value(const nlohmann::ordered_json& document)
{
    using Type = nlohmann::ordered_json::value_t;
    switch (document.type()) {
    case Type::object:
        begin_object();
        for (const auto& [name, member] : document.items()) {
            key(name);
            value(member);
        }
        end_object();
        return;
    case Type::array:
        begin_array();
        for (const auto& element : document) {
            value(element);
        }
        end_array();
        return;
    case Type::string:
        value(std::string_view(document.get_ref<const std::string&>()));
        return;
    case Type::boolean:
        value(document.get<bool>());
        return;
    case Type::number_integer:
        value(document.get<std::int64_t>());
        return;
    case Type::null:
        null();
        return;
    default:
        // Unsigned and floating-point numbers, binary values: as the
        // library writes them.
        before_value();
        put(document.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace));
        return;
    }
}

void JsonWriter::flush()
{
    if (sink_ && used_ > 0) {
        sink_(std::string_view(out_.data(), used_));
        used_ = 0;
    }
}

std::string JsonWriter::take()
{
    out_.resize(used_);
    std::string text = std::move(out_);
    out_.clear();
    used_ = 0;
    counts_.clear();
    after_key_ = false;
    return text;
}

}  // namespace recipe_loom

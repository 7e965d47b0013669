/*
 * Shields callers from malformed input around the JSON library: drop_invalid_utf8 filters raw
 * bytes, parse_json turns a syntax error into nullopt, and compact_json writes its text even when
 * a string holds bad UTF-8.
 */
#include "JsonText.h"

namespace workbaycommon {

namespace {

// Length of the valid UTF-8 sequence at `at`, 0 when invalid.
size_t utf8_sequence(const std::string& text, size_t at)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    size_t length = 0;
    unsigned int low = 0x80;
    unsigned int high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second byte has narrower limits here: after 0xE0 it starts at 0xA0 to bar overlong
        // forms, and after 0xED it ends at 0x9F to bar surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // 0xF0 needs 0x90 or more to bar overlong forms, and 0xF4 stops at 0x8F because Unicode
        // ends at U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        unsigned int c = byte(at + i);
        unsigned int lo = i == 1 ? low : 0x80;
        unsigned int hi = i == 1 ? high : 0xBF;
        if (c < lo || c > hi) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string drop_invalid_utf8(const std::string& text)
{
    std::string clean;
    clean.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        size_t length = utf8_sequence(text, at);
        if (length == 0) {
            // Just the lead byte is dropped and the next is tried afresh: in 0xC3 0x28 the 0xC3
            // goes and "(" stays.
            ++at;
            continue;
        }
        clean.append(text, at, length);
        at += length;
    }
    return clean;
}

std::optional<nlohmann::json> parse_json(const std::string& text)
{
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::string compact_json(const nlohmann::json& value)
{
    // An indent of -1 means no line breaks; without replace, dump would throw on invalid UTF-8.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace workbaycommon

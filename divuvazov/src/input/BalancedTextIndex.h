/*
 * The parenthesis index of a text under expansion: for every "(" of the
 * text, where its matching ")" stands.
 *
 * The argument scanner reads an invocation's arguments by walking to the
 * ")" that closes them. Nested invocations (M(M(M(...)))) make every level
 * walk the arguments of all the levels inside it again; with the index a
 * level steps over each inner parenthesised part at once, and the index of
 * an argument is a part of the index of the text it was read from, so a
 * nest of any depth is indexed once.
 *
 * A text is indexed only when the argument scanner would read it back
 * unchanged: its bytes are plain argument bytes, parentheses, commas and
 * single blanks, with no blank before a ")". Everything else (literals,
 * comments, other white space) is read by the scanner itself.
 */
#ifndef DIVUVAZOV_BALANCEDTEXTINDEX_H
#define DIVUVAZOV_BALANCEDTEXTINDEX_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BalancedTextIndex {
public:
    // No index below this size: the scanner reads short texts as fast.
    static constexpr std::size_t MIN_INDEXED_SIZE = 256;
    static constexpr std::uint32_t NO_MATCH = UINT32_MAX;

    // The index of text, or null when the scanner would not read it back
    // unchanged (or it is too short or too long for the index).
    // isPlain tells the bytes that the scanner copies as they stand.
    static std::shared_ptr<const BalancedTextIndex> Build(std::string_view text, bool (*isPlain)(unsigned char));

    const std::string& Text() const { return text; }
    // The position of the ")" that matches the "(" at pos; NO_MATCH when
    // the byte at pos is no "(" or its ")" is not in the text.
    std::uint32_t Close(std::size_t pos) const { return pos < close.size() ? close[pos] : NO_MATCH; }

private:
    std::string text;
    std::vector<std::uint32_t> close;
};

#endif /* DIVUVAZOV_BALANCEDTEXTINDEX_H */

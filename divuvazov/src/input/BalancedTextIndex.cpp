/*
 * Building the parenthesis index of a text: one pass that checks that the
 * argument scanner would read the text back unchanged and pairs the
 * parentheses with a stack of the open ones.
 */
#include "input/BalancedTextIndex.h"

#include <vector>

std::shared_ptr<const BalancedTextIndex> BalancedTextIndex::Build(std::string_view text,
                                                                  bool (*isPlain)(unsigned char))
{
    if (text.size() < MIN_INDEXED_SIZE || text.size() >= NO_MATCH) {
        return nullptr;
    }
    auto index = std::make_shared<BalancedTextIndex>();
    index->close.assign(text.size(), NO_MATCH);
    std::vector<std::uint32_t> open;
    bool pairs = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '(':
                open.push_back(static_cast<std::uint32_t>(i));
                break;
            case ')':
                if (i > 0 && text[i - 1] == ' ') {
                    return nullptr;
                }
                if (!open.empty()) {
                    index->close[open.back()] = static_cast<std::uint32_t>(i);
                    open.pop_back();
                    pairs = true;
                }
                break;
            case ',':
                break;
            case ' ':
                if (i > 0 && text[i - 1] == ' ') {
                    return nullptr;
                }
                break;
            default:
                if (!isPlain(c)) {
                    return nullptr;
                }
                break;
        }
    }
    if (!pairs) {
        return nullptr;
    }
    index->text.assign(text);
    return index;
}

/*
 * The names of a text that "#pragma GCC poison" has named: the uses that a
 * definition's replacement list or a call's arguments bring from the source
 * into the macro stage, where the tokenizer never reads them.
 */
#include "base/DivuvazovMarkers.h"
#include "macro/IdentifyLogger.h"
#include "macro/MacroScanner.h"
#include "lex/CharRules.h"

bool MacroScanner::FindPoisonedName(const IdentifyLogger& table, std::string_view text, bool encodedList,
                                    std::string& name)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (encodedList && c == Divuvazov::PARAMETER_ESCAPE) {
            // 0x00 n, 0x00 0xFF, or 0x00 0xFE n.
            i += i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == Divuvazov::STRINGIZE_MARK ? 3 : 2;
            continue;
        }
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < text.size() && static_cast<unsigned char>(text[j]) != c) {
                j += text[j] == '\\' ? 2 : 1;
            }
            i = j + 1;
            continue;
        }
        const std::size_t j = LexRules::NameEnd(text, i);
        if (j == i) {
            ++i;
            continue;
        }
        const std::string_view word = text.substr(i, j - i);
        if (LexRules::NameStartLength(text, i) != 0 && table.IsPoisoned(word)) {
            name.assign(word);
            return true;
        }
        i = j;
    }
    return false;
}

/*
 * The character-class table: one bit mask per byte value, telling whether the
 * byte starts an identifier, continues one, separates tokens or belongs to a
 * multi-character operator. It is a constant table built at compile time;
 * the preprocessor never changes the locale, so only the ASCII letters and
 * digits, "_" and "$" (which gcc takes in names by default) make
 * identifiers here; UTF-8 in names is base/Utf8Chars.h's.
 */
#ifndef DIVUVAZOV_CHTYPELOGGER_H
#define DIVUVAZOV_CHTYPELOGGER_H

#include <array>
#include <cstdint>

class ChTypeLogger {
public:
    static constexpr std::uint32_t CH_IDENTIFY_START = 0x1;  // A-Z a-z _ $
    static constexpr std::uint32_t CH_IDENTIFY = 0x2;        // A-Z a-z 0-9 _ $
    static constexpr std::uint32_t CH_SEPARATOR = 0x4;       // white space ( ) , ; ? [ ] { } ~
    static constexpr std::uint32_t CH_MULTI_OPERATOR = 0x8;  // & * + - . / : < = > ^ |

    // The table is constant; Init is kept for the callers that prepare a run.
    static void Init() {}

    static std::uint32_t getChTypeMask(unsigned char c) { return chTypeRecords[c]; }
    static bool IsIdentifyStart(unsigned char c) { return (chTypeRecords[c] & CH_IDENTIFY_START) != 0; }
    static bool IsIdentify(unsigned char c) { return (chTypeRecords[c] & CH_IDENTIFY) != 0; }
    static bool IsSeparator(unsigned char c) { return (chTypeRecords[c] & CH_SEPARATOR) != 0; }
    static bool IsMultiOperator(unsigned char c) { return (chTypeRecords[c] & CH_MULTI_OPERATOR) != 0; }

    static constexpr std::array<std::uint32_t, 256> chTypeRecords = [] {
        std::array<std::uint32_t, 256> table{};
        for (int c = 0; c < 256; ++c) {
            // "$" is a letter of names, as gcc takes it by default.
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
            if (letter) {
                table[c] |= CH_IDENTIFY_START | CH_IDENTIFY;
            } else if (c >= '0' && c <= '9') {
                table[c] |= CH_IDENTIFY;
            }
        }
        for (const char* p = "\t\n\v\f\r (),;?[]{}~"; *p != '\0'; ++p) {
            table[static_cast<unsigned char>(*p)] |= CH_SEPARATOR;
        }
        for (const char* p = "&*+-./:<=>^|"; *p != '\0'; ++p) {
            table[static_cast<unsigned char>(*p)] |= CH_MULTI_OPERATOR;
        }
        return table;
    }();

    ChTypeLogger() = delete;
};

#endif /* DIVUVAZOV_CHTYPELOGGER_H */

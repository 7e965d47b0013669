/*
 * The character-class table: one bit mask per byte value, telling whether the
 * byte starts an identifier, continues one, separates tokens or belongs to a
 * multi-character operator. It is process-wide; Init fills it before the
 * first scan and nothing ever clears it.
 */
#ifndef DIVUVAZOV_CHTYPELOGGER_H
#define DIVUVAZOV_CHTYPELOGGER_H

#include <cstdint>

class ChTypeLogger {
public:
    static constexpr std::uint32_t CH_IDENTIFY_START = 0x1;  // A-Z a-z _
    static constexpr std::uint32_t CH_IDENTIFY = 0x2;        // A-Z a-z 0-9 _
    static constexpr std::uint32_t CH_SEPARATOR = 0x4;       // white space $ ( ) , ; ? [ ] { } ~
    static constexpr std::uint32_t CH_MULTI_OPERATOR = 0x8;  // & * + - . / : < = > ^ |

    // ORs the class bits into the table; calling it again changes nothing.
    static void Init();

    static std::uint32_t getChTypeMask(unsigned char c) { return chTypeRecords[c]; }
    static bool IsIdentifyStart(unsigned char c) { return (chTypeRecords[c] & CH_IDENTIFY_START) != 0; }
    static bool IsIdentify(unsigned char c) { return (chTypeRecords[c] & CH_IDENTIFY) != 0; }
    static bool IsSeparator(unsigned char c) { return (chTypeRecords[c] & CH_SEPARATOR) != 0; }
    static bool IsMultiOperator(unsigned char c) { return (chTypeRecords[c] & CH_MULTI_OPERATOR) != 0; }

    static std::uint32_t chTypeRecords[256];

    ChTypeLogger() = delete;
};

#endif /* DIVUVAZOV_CHTYPELOGGER_H */

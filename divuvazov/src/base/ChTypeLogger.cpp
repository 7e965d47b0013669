#include "base/ChTypeLogger.h"

#include <cctype>
#include <cstring>

std::uint32_t ChTypeLogger::chTypeRecords[256] = {};

void ChTypeLogger::Init()
{
    // The preprocessor never changes the locale, so the C library classifies
    // only the ASCII letters and digits; byte 255 is left out on purpose.
    for (int c = 0; c < 255; ++c) {
        if (std::isalpha(c) != 0) {
            chTypeRecords[c] |= CH_IDENTIFY_START | CH_IDENTIFY;
        } else if (std::isdigit(c) != 0) {
            chTypeRecords[c] |= CH_IDENTIFY;
        }
    }
    chTypeRecords[static_cast<unsigned char>('_')] |= CH_IDENTIFY_START | CH_IDENTIFY;

    static const char separators[] = "\t\n\v\f\r $(),;?[]{}~";
    for (const char* p = separators; *p != '\0'; ++p) {
        chTypeRecords[static_cast<unsigned char>(*p)] |= CH_SEPARATOR;
    }
    static const char multiOperators[] = "&*+-./:<=>^|";
    for (const char* p = multiOperators; *p != '\0'; ++p) {
        chTypeRecords[static_cast<unsigned char>(*p)] |= CH_MULTI_OPERATOR;
    }
}

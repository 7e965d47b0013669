/*
 * Checks the byte classes of ChTypeLogger against a second derivation written out by hand.
 * ExpectedMask rebuilds the mask of a byte from plain character lists, and the first test compares
 * it with the stored mask and with the four class queries for all 256 values. The other tests pin
 * bytes that must stay in no class and show that a repeated Init leaves the table as it was. Each
 * test calls Init itself, so any of them can run alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/ChTypeLogger.h"
#include "base/DivuvazovMarkers.h"

namespace {
// The expected mask of every byte, built from the class lists by hand.
std::uint32_t ExpectedMask(int c)
{
    std::uint32_t mask = 0;
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    bool digit = c >= '0' && c <= '9';
    if (letter || c == '_' || c == '$') {
        mask |= 0x1 | 0x2;
    }
    if (digit) {
        mask |= 0x2;
    }
    // The test for 0 is needed because strchr also finds the terminating null, which would put
    // byte 0 in this class and the next.
    if (c != 0 && std::strchr("\t\n\v\f\r (),;?[]{}~", c) != nullptr) {
        mask |= 0x4;
    }
    if (c != 0 && std::strchr("&*+-./:<=>^|", c) != nullptr) {
        mask |= 0x8;
    }
    return mask;
}
}  // namespace

TEST(ChTypeLogger, EveryByteHasExactlyItsClasses)
{
    ChTypeLogger::Init();
    // The totals are fixed numbers, so a character added to both the table and the lists above
    // still fails here until the count is changed too.
    int separators = 0;
    int operators = 0;
    for (int c = 0; c < 256; ++c) {
        auto uc = static_cast<unsigned char>(c);
        EXPECT_EQ(ChTypeLogger::getChTypeMask(uc), ExpectedMask(c)) << "byte " << c;
        EXPECT_EQ(ChTypeLogger::IsIdentifyStart(uc), (ExpectedMask(c) & 0x1) != 0) << c;
        EXPECT_EQ(ChTypeLogger::IsIdentify(uc), (ExpectedMask(c) & 0x2) != 0) << c;
        EXPECT_EQ(ChTypeLogger::IsSeparator(uc), (ExpectedMask(c) & 0x4) != 0) << c;
        EXPECT_EQ(ChTypeLogger::IsMultiOperator(uc), (ExpectedMask(c) & 0x8) != 0) << c;
        separators += ChTypeLogger::IsSeparator(uc) ? 1 : 0;
        operators += ChTypeLogger::IsMultiOperator(uc) ? 1 : 0;
    }
    EXPECT_EQ(separators, 16);
    EXPECT_EQ(operators, 12);
}

TEST(ChTypeLogger, MarkersHighBytesAndSpecialCharacters)
{
    ChTypeLogger::Init();
    // The markers must have an empty mask, otherwise a scan by class could take one for part of a
    // name, a separator or an operator.
    for (unsigned char c : {Divuvazov::NO_EXPAND_MARKER, Divuvazov::EXPANSION_SEPARATOR,
                            Divuvazov::PLACEHOLDER, Divuvazov::STRINGIZE_MARK, Divuvazov::PASTE_MARK,
                            static_cast<unsigned char>(0), static_cast<unsigned char>(0x80),
                            static_cast<unsigned char>(0xC3), static_cast<unsigned char>(0x1F)}) {
        EXPECT_EQ(ChTypeLogger::getChTypeMask(c), 0u) << int(c);
    }
    // The dollar sign is a letter of names, as gcc takes it by default.
    EXPECT_FALSE(ChTypeLogger::IsSeparator('$'));
    EXPECT_TRUE(ChTypeLogger::IsIdentifyStart('$'));
    // A digit continues an identifier but does not start one.
    EXPECT_TRUE(ChTypeLogger::IsIdentify('7'));
    EXPECT_FALSE(ChTypeLogger::IsIdentifyStart('7'));
    // '#', '!', '%', quotes and the backslash are in no class.
    for (unsigned char c : {'#', '!', '%', '"', '\'', '\\', '@', '`'}) {
        EXPECT_EQ(ChTypeLogger::getChTypeMask(c), 0u) << c;
    }
}

TEST(ChTypeLogger, RepeatedInitChangesNothing)
{
    ChTypeLogger::Init();
    std::uint32_t before[256];
    // Copies 256 masks of 4 bytes, so the table must hold at least 1024 contiguous bytes.
    std::memcpy(before, ChTypeLogger::chTypeRecords.data(), sizeof before);
    ChTypeLogger::Init();
    ChTypeLogger::Init();
    EXPECT_EQ(std::memcmp(before, ChTypeLogger::chTypeRecords.data(), sizeof before), 0);
}

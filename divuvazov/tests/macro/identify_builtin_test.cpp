// The built-in macros that init enters, the dynamic built-ins around #undef
// and #define, and the __DATE__ and __TIME__ texts.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "MacroEntry.h"
#include "base/IdentifyDateTime.h"
#include "macro/IdentifyLogger.h"

using Divuvazov::IdentifyInfo;
using DivuvazovTest::Info;

namespace {

// A miss fails the calling test but does not stop it; the returned record then holds whatever the
// default constructor and GetIdentify left in it. The result is a copy, so later changes to the
// table do not show in it.
IdentifyInfo Entry(IdentifyLogger& table, const std::string& name)
{
    IdentifyInfo info;
    EXPECT_TRUE(table.GetIdentify(name, info)) << name;
    return info;
}

struct BuiltinCase {
    const char* name;
    // Compared as a whole, so a bit too many fails just as a missing one does.
    std::uint32_t mask;
    std::vector<std::string> args;
};

// The first test also compares the table's size with the number of rows, so a built-in added to
// init needs a row here. The masks share 0x09; __FILE__ adds 0x40 to give 0x49, __LINE__ adds 0x20
// to give 0x29. __DATE__ and __TIME__ stay at 0x09 because their text is stored once by init.
const BuiltinCase builtinCases[] = {
    {"__FILE__", 0x49, {}},   {"__LINE__", 0x29, {}}, {"__COUNTER__", 0x89, {}}, {"__TIMESTAMP__", 0x409, {}},
    {"__DATE__", 0x09, {}},   {"__TIME__", 0x09, {}}, {"_Pragma", 0x10D, {"arg"}},
};

TEST(IdentifyBuiltins, InitEntersEveryBuiltin)
{
    IdentifyLogger table;
    table.init();
    // The loop below notices a built-in that is missing or wrong; this count notices one that init
    // enters and no row lists.
    EXPECT_EQ(table.GetIdentifies().size(), std::size(builtinCases));
    for (const BuiltinCase& c : builtinCases) {
        SCOPED_TRACE(c.name);
        const IdentifyInfo info = Entry(table, c.name);
        EXPECT_EQ(info.typeMask, c.mask);
        EXPECT_EQ(info.macroArgs, c.args);
        EXPECT_EQ(info.platformType, 0u);
    }
    // The values of these four change with the place of use, so the table holds an empty text for
    // them.
    for (const char* name : {"__FILE__", "__LINE__", "__COUNTER__", "__TIMESTAMP__"}) {
        EXPECT_EQ(Entry(table, name).substitutionText, "") << name;
    }
    const std::string pragma("\n#pragma \0\x01\n", 12);
    EXPECT_EQ(Entry(table, "_Pragma").substitutionText, pragma);

    // The dynamic built-ins are told apart by exactly one bit of 0x4E0.
    EXPECT_EQ(Entry(table, "__FILE__").typeMask & 0x4E0, Divuvazov::IDENTIFY_FILE);
    EXPECT_EQ(Entry(table, "__LINE__").typeMask & 0x4E0, Divuvazov::IDENTIFY_LINE);
    EXPECT_EQ(Entry(table, "__COUNTER__").typeMask & 0x4E0, Divuvazov::IDENTIFY_COUNTER);
    EXPECT_EQ(Entry(table, "__TIMESTAMP__").typeMask & 0x4E0, Divuvazov::IDENTIFY_TIMESTAMP);
}

TEST(IdentifyBuiltins, DateAndTimeHaveTheCompilerForm)
{
    IdentifyLogger table;
    table.init();
    const std::string quotedDate = Entry(table, "__DATE__").substitutionText;
    const std::string quotedTime = Entry(table, "__TIME__").substitutionText;
    // String literals of "Mmm dd yyyy" with the day padded by a blank, and
    // of "hh:mm:ss".
    ASSERT_EQ(quotedDate.size(), 13u) << quotedDate;
    // Eight characters and two quotes. The sizes are asserted, not merely expected, because the
    // code below indexes into the texts at fixed places.
    ASSERT_EQ(quotedTime.size(), 10u) << quotedTime;
    for (const std::string& text : {quotedDate, quotedTime}) {
        EXPECT_EQ(text.front(), '"') << text;
        EXPECT_EQ(text.back(), '"') << text;
    }
    const std::string date = quotedDate.substr(1, 11);
    const std::string time = quotedTime.substr(1, 8);
    EXPECT_NE(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(date.substr(0, 3)), std::string::npos)
        << date;
    EXPECT_EQ(date[3], ' ');
    // The tens place of the day is a blank or 1 to 3; a zero there, as in "Jan 05", would be the
    // wrong form.
    EXPECT_TRUE(date[4] == ' ' || (date[4] >= '1' && date[4] <= '3')) << date;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(date[5]))) << date;
    EXPECT_EQ(date[6], ' ');
    // The year runs from index 7 to the end of the 11 characters, which leaves four digits.
    EXPECT_EQ(date.substr(7).find_first_not_of("0123456789"), std::string::npos) << date;
    EXPECT_EQ(time.find_first_not_of("0123456789:"), std::string::npos) << time;
    EXPECT_EQ(time[2], ':');
    EXPECT_EQ(time[5], ':');
}

TEST(IdentifyBuiltins, InitTwiceChangesNothing)
{
    IdentifyLogger first;
    first.init();
    IdentifyLogger table;
    table.init();
    // Reuse the first table's clock texts so that a second change between
    // the two calls cannot make them differ.
    table.SetMacSubstitutionText("__DATE__", Entry(first, "__DATE__").substitutionText);
    table.SetMacSubstitutionText("__TIME__", Entry(first, "__TIME__").substitutionText);
    // The second init runs over the entries of the first. The other table has seen init once and
    // serves as the reference for what each entry should still hold.
    first.init();
    for (const BuiltinCase& c : builtinCases) {
        SCOPED_TRACE(c.name);
        const IdentifyInfo a = Entry(first, c.name);
        const IdentifyInfo b = Entry(table, c.name);
        EXPECT_EQ(a.typeMask, b.typeMask);
        EXPECT_EQ(a.substitutionText, b.substitutionText);
    }
}

TEST(IdentifyBuiltins, CallerDefinitionsEnteredBeforeInitWin)
{
    IdentifyLogger table;
    // 0x009 is the mask of a definition the caller supplies, with bit 0x008 beside the defined bit
    // 0x001. Such entries must be in the table before init runs, since init leaves a defined name
    // alone.
    table.AddIdentify("__DATE__", Info(0x009, "\"today\""));
    table.AddIdentify("__LINE__", Info(0x009, "7"));
    table.AddIdentify("__FILE__", Info(0, {}, {}, 2));  // a white-list name
    table.init();
    const IdentifyInfo date = Entry(table, "__DATE__");
    EXPECT_EQ(date.substitutionText, "\"today\"");
    EXPECT_EQ(date.typeMask, 0x09u);
    // The caller's __LINE__ is a plain macro, never the dynamic one.
    const IdentifyInfo line = Entry(table, "__LINE__");
    EXPECT_EQ(line.substitutionText, "7");
    EXPECT_EQ(line.typeMask & Divuvazov::IDENTIFY_DYNAMIC_BITS, 0u);
    // A known name becomes the built-in and keeps its bits.
    const IdentifyInfo file = Entry(table, "__FILE__");
    // The entry had mask 0, so it was known but not defined, and init could enter its own mask
    // 0x49 over it. The platform bits 2 are merged in and not reset.
    EXPECT_EQ(file.typeMask, 0x49u);
    EXPECT_EQ(file.platformType, 2u);
}

TEST(IdentifyBuiltins, UndefKeepsTheDynamicBit)
{
    IdentifyLogger table;
    table.init();
    table.UndefIndentify("__LINE__");
    // The two queries differ here: the name is still a key of the table, but its defined bit is
    // gone.
    EXPECT_TRUE(table.IsIdentifyExist("__LINE__"));
    EXPECT_FALSE(table.IsMacroDefined("__LINE__"));
    std::uint32_t mask = 0;
    ASSERT_TRUE(table.GetIdentifyTypeMask("__LINE__", mask));
    // 0x29 loses the defined bit 0x01 and keeps 0x08 and the 0x20 that marks __LINE__, which
    // leaves 0x28.
    EXPECT_EQ(mask, 0x28u);
}

// #undef of a dynamic built-in followed by a #define: the user's macro is
// the one used, unless the new record itself carries a dynamic bit.
struct RedefineCase {
    const char* name;
    IdentifyInfo definition;
    // The mask expected after the #undef and the new definition, with the bits that survive from
    // the built-in.
    std::uint32_t mask;
};

// In the first row #undef leaves 0x28, the new record brings 0x001, and 0x20 is dropped because
// the record has no dynamic bit: 0x09. In the fourth row the record brings 0x20 itself, so 0x80 of
// __COUNTER__ goes and 0x29 results. The 0x100 of _Pragma is no dynamic bit and stays, giving
// 0x10D.
const RedefineCase redefineCases[] = {
    {"__LINE__", Info(0x001, "42"), 0x09},
    {"__FILE__", Info(0x001, "\"mine.c\""), 0x09},
    {"__COUNTER__", Info(0x005, "x", {"x"}), 0x0D},
    {"__COUNTER__", Info(0x009 | 0x020, ""), 0x29},  // record carrying __LINE__'s bit
    {"__LINE__", Info(0x029, ""), 0x29},             // the built-in entered again
    {"__DATE__", Info(0x001, "d"), 0x09},            // not dynamic: nothing to drop
    {"_Pragma", Info(0x005, "", {"x"}), 0x10D},
};

TEST(IdentifyBuiltins, DefineAfterUndefDropsTheDynamicBits)
{
    for (const RedefineCase& c : redefineCases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh table, since __LINE__ and __COUNTER__ occur twice and the first
        // use changes the entry.
        IdentifyLogger table;
        table.init();
        // Without this step AddIdentify would refuse a definition that differs from the built-in,
        // as the next test shows.
        table.UndefIndentify(c.name);
        EXPECT_TRUE(table.AddIdentify(c.name, c.definition));
        const IdentifyInfo info = Entry(table, c.name);
        EXPECT_EQ(info.typeMask, c.mask);
        EXPECT_EQ(info.substitutionText, c.definition.substitutionText);
        EXPECT_EQ(info.macroArgs, c.definition.macroArgs);
    }
}

TEST(IdentifyBuiltins, RedefiningADefinedBuiltinDifferentlyIsRefused)
{
    IdentifyLogger table;
    table.init();
    EXPECT_FALSE(table.AddIdentify("__LINE__", Info(0x001, "42")));
    // The refusal leaves the entry whole, including its dynamic bit, so __LINE__ still works as
    // the built-in.
    EXPECT_EQ(Entry(table, "__LINE__").typeMask, 0x29u);
}

// __DATE__, __TIME__ and __TIMESTAMP__ for fixed moments, in UTC.
struct DateTimeCase {
    int year, month, day, hour, minute, second;
    const char* date;
    const char* time;
    const char* stamp;
};

// The rows cover the start of the epoch, days of one and two digits, the last second of a day and
// a leap day. The weekday appears in the stamp alone.
const DateTimeCase dateTimeCases[] = {
    {1970, 1, 1, 0, 0, 0, "\"Jan  1 1970\"", "\"00:00:00\"", "\"Thu Jan  1 00:00:00 1970\""},
    {2026, 12, 5, 13, 4, 5, "\"Dec  5 2026\"", "\"13:04:05\"", "\"Sat Dec  5 13:04:05 2026\""},
    {2026, 12, 15, 23, 59, 59, "\"Dec 15 2026\"", "\"23:59:59\"", "\"Tue Dec 15 23:59:59 2026\""},
    {2000, 2, 29, 9, 30, 0, "\"Feb 29 2000\"", "\"09:30:00\"", "\"Tue Feb 29 09:30:00 2000\""},
};

class IdentifyDateTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts are in UTC and timegm reads its parts as UTC, so the zone of the
        // process must be UTC too. tzset makes the C library take up the new value.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(IdentifyDateTime, FormatsFixedMoments)
{
    for (const DateTimeCase& c : dateTimeCases) {
        SCOPED_TRACE(c.date);
        struct tm parts = {};
        // struct tm counts years from 1900 and months from 0, so December 2026 is stored as 126
        // and 11.
        parts.tm_year = c.year - 1900;
        parts.tm_mon = c.month - 1;
        parts.tm_mday = c.day;
        parts.tm_hour = c.hour;
        parts.tm_min = c.minute;
        parts.tm_sec = c.second;
        const Divuvazov::BuiltinDateTime texts = Divuvazov::FormatBuiltinDateTime(timegm(&parts));
        EXPECT_EQ(texts.date, c.date);
        EXPECT_EQ(texts.time, c.time);
        EXPECT_EQ(Divuvazov::FormatBuiltinTimestamp(timegm(&parts)), c.stamp);
    }
}

TEST_F(IdentifyDateTime, MomentOutOfRangeGivesPlaceholders)
{
    // With a 64-bit time_t the largest moment lies in a year that does not fit the int of struct
    // tm, so it cannot be broken into parts. The placeholders are as long as the normal texts.
    const Divuvazov::BuiltinDateTime texts =
        Divuvazov::FormatBuiltinDateTime(std::numeric_limits<std::time_t>::max());
    EXPECT_EQ(texts.date, "\"??? ?? ????\"");
    EXPECT_EQ(texts.time, "\"??:??:??\"");
    EXPECT_EQ(Divuvazov::FormatBuiltinTimestamp(std::numeric_limits<std::time_t>::max()),
              "\"??? ??? ?? ??:??:?? ????\"");
    // A file that does not exist has no modification time, and its stamp falls back to the same
    // placeholder.
    EXPECT_EQ(Divuvazov::BuiltinTimestampOfFile("/nonexistent/file.c"), "\"??? ??? ?? ??:??:?? ????\"");
}

}  // namespace

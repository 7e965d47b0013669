// The records of architecture macro uses that the JSON result lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/MacroPos.h"

using Divuvazov::MacroInfo;

namespace {

MacroInfo Use(const std::string& name, std::uint32_t line, const std::string& file, std::uint32_t arch)
{
    MacroInfo info;
    info.macroName = name;
    info.macroLine = line;
    info.fileName = file;
    info.archType = arch;
    return info;
}

struct RecordCase {
    const char* what;
    // Given to AddCondMacroInfo as the deciding argument and also stored as the record's archType.
    std::uint32_t platformType;
    bool isSysFile;
    bool kept;
};

// A use is kept when it lies outside system headers and its platform type is not 0. The row with
// 0x10 shows that the type is compared with zero and not masked with the known platforms.
const RecordCase recordCases[] = {
    {"platform type 0 is not recorded", 0, false, false},
    {"an ARM use in a system header is not recorded", 2, true, false},
    {"an ARM use in a project file is recorded", 2, false, true},
    {"an x86 use", 1, false, true},
    {"a use of several platforms", 5, false, true},
    {"bits outside the three platforms still count", 0x10, false, true},
    {"platform type 0 in a system header", 0, true, false},
};

TEST(MacroUseRecords, KeepsArchitectureUsesOutsideSystemHeaders)
{
    for (const RecordCase& c : recordCases) {
        SCOPED_TRACE(c.what);
        // A new MacroPos for each row, so the size is 0 or 1 and element 0 can only be this row's
        // record.
        MacroPos records("");
        const MacroInfo info = Use("__aarch64__", 12, "/src/a.c", c.platformType);
        records.AddCondMacroInfo(c.platformType, c.isSysFile, info);
        ASSERT_EQ(records.GetCondMacroInfo().size(), c.kept ? 1u : 0u);
        if (c.kept) {
            const MacroInfo& kept = records.GetCondMacroInfo()[0];
            EXPECT_EQ(kept.macroName, "__aarch64__");
            EXPECT_EQ(kept.macroLine, 12u);
            EXPECT_EQ(kept.fileName, "/src/a.c");
            EXPECT_EQ(kept.archType, c.platformType);
        }
    }
}

// Argument and record disagree here: A has archType 2 but argument 0 and is dropped, B has
// archType 0 but argument 1 and is kept.
TEST(MacroUseRecords, TheTypeArgumentDecidesNotTheRecord)
{
    MacroPos records("");
    records.AddCondMacroInfo(0, false, Use("A", 1, "a.c", 2));
    records.AddCondMacroInfo(1, false, Use("B", 2, "a.c", 0));
    ASSERT_EQ(records.GetCondMacroInfo().size(), 1u);
    EXPECT_EQ(records.GetCondMacroInfo()[0].macroName, "B");
    EXPECT_EQ(records.GetCondMacroInfo()[0].archType, 0u);  // kept as given
}

TEST(MacroUseRecords, EveryUseIsKeptInOrder)
{
    MacroPos records("");
    // The same macro tested on two lines, and used twice on one line.
    records.AddCondMacroInfo(1, false, Use("__x86_64__", 3, "a.c", 1));
    records.AddCondMacroInfo(1, false, Use("__x86_64__", 9, "a.c", 1));
    records.AddCondMacroInfo(2, true, Use("__arm__", 10, "/usr/include/s.h", 2));
    records.AddCondMacroInfo(3, false, Use("BOTH", 11, "b.h", 3));
    records.AddCondMacroInfo(3, false, Use("BOTH", 11, "b.h", 3));

    const std::vector<MacroInfo>& kept = records.GetCondMacroInfo();
    // Fatal, because the loop below indexes expected, which has four entries, by the size of kept.
    ASSERT_EQ(kept.size(), 4u);
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"__x86_64__", 3}, {"__x86_64__", 9}, {"BOTH", 11}, {"BOTH", 11}};
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].macroName, expected[i].first) << i;
        EXPECT_EQ(kept[i].macroLine, expected[i].second) << i;
    }
}

// As the record is copied, a caller may change or reuse its MacroInfo after the call without
// touching what was stored.
TEST(MacroUseRecords, RecordIsACopy)
{
    MacroPos records("");
    MacroInfo info = Use("M", 1, "a.c", 4);
    records.AddCondMacroInfo(4, false, info);
    info.macroName = "changed";
    EXPECT_EQ(records.GetCondMacroInfo()[0].macroName, "M");
}

}  // namespace

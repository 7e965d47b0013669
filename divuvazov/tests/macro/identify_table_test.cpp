// The macro table's entering rules: new names, white-list names,
// identical and conflicting redefinitions, #undef, and the platform bits
// that entries and expressions collect.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "CaseName.h"
#include "MacroEntry.h"
#include "macro/IdentifyLogger.h"

using Divuvazov::IdentifyInfo;
using DivuvazovTest::Info;

namespace {

// Encoded reference to parameter n.
std::string Param(char n)
{
    // The argument is the number itself, not a digit: Param(1) gives the two bytes 0 and 1.
    // Building the string from a count keeps the zero byte, which a C string literal would lose on
    // conversion.
    return std::string(1, '\0') + n;
}

IdentifyInfo WhiteList(std::uint32_t platform)
{
    // Mask 0 means that the name is known but not defined; the platform bits are all such an entry
    // carries.
    return Info(0, {}, {}, platform);
}

IdentifyInfo Entry(IdentifyLogger& table, const std::string& name)
{
    IdentifyInfo info;
    // A miss is reported as a failure and the test goes on, so a wrong comparison after it is a
    // result of the miss.
    EXPECT_TRUE(table.GetIdentify(name, info)) << name;
    return info;
}

void ExpectEntry(const IdentifyInfo& actual, const IdentifyInfo& expected)
{
    // The fields are compared one by one so that a failure shows which of them differs.
    EXPECT_EQ(actual.typeMask, expected.typeMask);
    EXPECT_EQ(actual.platformType, expected.platformType);
    EXPECT_EQ(actual.substitutionText, expected.substitutionText);
    EXPECT_EQ(actual.macroArgs, expected.macroArgs);
}

// A name entered twice: what the second entering returns and what the entry
// holds afterwards.
struct TwoEntries {
    const char* what;
    // Entered into an empty table, where it must be accepted.
    IdentifyInfo first;
    IdentifyInfo second;
    bool secondAccepted;
    // For a refused second entry this equals the first, since a refusal must leave no trace, not
    // even in the platform bits.
    IdentifyInfo result;
};

// Nine bytes: "(", 0 1, " + ", 0 2, ")". It has to stand above the case table, because objects at
// namespace scope in one source file are initialized in the order of their definitions and the
// rows copy this text.
const std::string fnText = "(" + Param(1) + " + " + Param(2) + ")";

// Platform bits are ORed, so 1 and 2 give 3. The bit 0x008 does not count when definitions are
// compared: 0x009 and 0x001 with the text "2" are identical, and 0x009 stays. Where the text "1"
// meets "2" with platform bit 1, the entry keeps "1" and platform 0. A known-only record entered
// over a definition is accepted just when that definition came from the caller, is object-like and
// is empty.
const TwoEntries twoEntryCases[] = {
    {"a name in two white lists stays undefined with both bits", WhiteList(1), WhiteList(2), true, WhiteList(3)},
    {"a name twice in one white list", WhiteList(2), WhiteList(2), true, WhiteList(2)},
    {"a white-list name defined in the source keeps its bits", WhiteList(1), Info(0x001, "1"), true,
     Info(0x001, "1", {}, 1)},
    {"a white-list name defined by the caller as a function", WhiteList(4), Info(0x00D, fnText, {"a", "b"}), true,
     Info(0x00D, fnText, {"a", "b"}, 4)},
    {"a white-list name defined inside a platform block", WhiteList(1), Info(0x001, "x", {}, 2), true,
     Info(0x001, "x", {}, 3)},
    {"a caller definition with a value gains no white-list bits", Info(0x009, "1"), WhiteList(2), false,
     Info(0x009, "1")},
    {"a caller definition that is empty and object-like gains them", Info(0x009, ""), WhiteList(2), true,
     Info(0x009, "", {}, 2)},
    {"a function-like caller definition gains none", Info(0x00D, ""), WhiteList(2), false, Info(0x00D, "")},
    {"an identical redefinition ORs the platform bits", Info(0x005, fnText, {"a", "b"}, 1),
     Info(0x005, fnText, {"a", "b"}, 2), true, Info(0x005, fnText, {"a", "b"}, 3)},
    {"an identical redefinition keeps the predefined bit", Info(0x009, "2"), Info(0x001, "2"), true,
     Info(0x009, "2")},
    {"a different text is refused", Info(0x001, "1"), Info(0x001, "2", {}, 1), false, Info(0x001, "1")},
    {"a text differing after an embedded zero byte is refused", Info(0x005, Param(1), {"a", "b"}),
     Info(0x005, Param(2), {"a", "b"}), false, Info(0x005, Param(1), {"a", "b"})},
    {"a different parameter name is refused", Info(0x005, fnText, {"a", "b"}), Info(0x005, fnText, {"a", "c"}),
     false, Info(0x005, fnText, {"a", "b"})},
    {"a different parameter count is refused", Info(0x005, fnText, {"a", "b"}),
     Info(0x005, fnText, {"a", "b", "c"}), false, Info(0x005, fnText, {"a", "b"})},
    {"object-like against function-like is refused", Info(0x001, ""), Info(0x005, ""), false, Info(0x001, "")},
    {"variadic against fixed is refused", Info(0x007, "", {"__VA_ARGS__"}), Info(0x005, "", {"__VA_ARGS__"}),
     false, Info(0x007, "", {"__VA_ARGS__"})},
};

class IdentifyTwoEntries : public ::testing::TestWithParam<TwoEntries> {};

TEST_P(IdentifyTwoEntries, MergesOrRefuses)
{
    const TwoEntries& c = GetParam();
    SCOPED_TRACE(c.what);
    IdentifyLogger table;
    // Asserted because the merge cannot be judged if the first record is not in the table.
    ASSERT_TRUE(table.AddIdentify("M", c.first));
    EXPECT_EQ(table.AddIdentify("M", c.second), c.secondAccepted);
    ExpectEntry(Entry(table, "M"), c.result);
    // Merging and refusing both work on the one entry; neither adds a second nor removes the
    // first.
    EXPECT_EQ(table.GetIdentifies().size(), 1u);
}

// Cases are printed by what they check, not as raw bytes.
void PrintTo(const TwoEntries& c, std::ostream* os)
{
    *os << c.what;
}

// googletest takes letters, digits and underscores in a test name, so the sentence in what goes
// through CaseName first.
INSTANTIATE_TEST_SUITE_P(Rules, IdentifyTwoEntries, ::testing::ValuesIn(twoEntryCases),
                         [](const ::testing::TestParamInfo<TwoEntries>& info) { return CaseName(info.param.what); });

TEST(IdentifyLogger, NewNameEntersUnchanged)
{
    IdentifyLogger table;
    // Mask 0x007 makes a variadic function-like macro. With no earlier entry there is nothing to
    // merge, so all four fields must come back as they were given.
    const IdentifyInfo def = Info(0x007, "x" + Param(1), {"x", "__VA_ARGS__"}, 4);
    EXPECT_TRUE(table.AddIdentify("F", def));
    ExpectEntry(Entry(table, "F"), def);
    EXPECT_TRUE(table.IsMacroDefined("F"));

    EXPECT_TRUE(table.AddIdentify("W", WhiteList(2)));
    EXPECT_TRUE(table.IsIdentifyExist("W"));
    // A white-list name exists without being defined, so a caller that wants to know whether a
    // macro can be expanded has to ask IsMacroDefined.
    EXPECT_FALSE(table.IsMacroDefined("W"));
}

TEST(IdentifyLogger, EmptyNameIsNeverEntered)
{
    IdentifyLogger table;
    EXPECT_FALSE(table.AddIdentify("", Info(0x001, "1")));
    EXPECT_FALSE(table.AddIdentify("", WhiteList(1)));
    // This call and the next enter names they do not find, so the empty name must be turned away
    // in both, not just in AddIdentify.
    table.AddMacroPlatformType("", 2);
    std::uint32_t platform = 0;
    table.GetMacroPlatformTypeFromRelatedMacro({""}, platform);
    EXPECT_TRUE(table.GetIdentifies().empty());
    EXPECT_FALSE(table.IsIdentifyExist(""));
}

TEST(IdentifyLogger, UndefEmptiesButKeepsTheName)
{
    IdentifyLogger table;
    table.AddIdentify("F", Info(0x00F, Param(1), {"__VA_ARGS__"}, 1));
    table.UndefIndentify("F");
    EXPECT_TRUE(table.IsIdentifyExist("F"));
    EXPECT_FALSE(table.IsMacroDefined("F"));
    // #undef clears 0x007 of 0x00F, the text, the parameters and the platform bits. The bit 0x008
    // stays.
    ExpectEntry(Entry(table, "F"), Info(0x008));

    // Undefining a name the table does not know changes nothing.
    table.UndefIndentify("G");
    EXPECT_FALSE(table.IsIdentifyExist("G"));
    EXPECT_EQ(table.GetIdentifies().size(), 1u);

    // After #undef any new definition is accepted, also a different shape.
    EXPECT_TRUE(table.AddIdentify("F", Info(0x001, "2")));
    // The new record brings 0x001 and the kept entry adds its 0x008, which gives 0x009.
    ExpectEntry(Entry(table, "F"), Info(0x009, "2"));
}

TEST(IdentifyLogger, UndefOfWhiteListNameDropsItsPlatformBits)
{
    IdentifyLogger table;
    table.AddIdentify("__x86_64__", WhiteList(1));
    // The definition keeps platform bit 1 from the white-list entry, so the #undef below has a bit
    // to drop.
    table.AddIdentify("__x86_64__", Info(0x009, ""));
    table.UndefIndentify("__x86_64__");
    ExpectEntry(Entry(table, "__x86_64__"), Info(0x008));
    table.AddIdentify("__x86_64__", Info(0x001, "1"));
    // The platform stays 0 here: once dropped by #undef, the white-list bit does not return with a
    // later definition.
    ExpectEntry(Entry(table, "__x86_64__"), Info(0x009, "1"));
}

TEST(IdentifyLogger, SystemHeaderRedefinitionReplacesTheOldOne)
{
    // "#define" in a system header clears the old definition's bits and
    // enters the new one over it; platform and other bits stay.
    IdentifyLogger table;
    table.AddIdentify("M", Info(0x009, "1", {}, 2));
    const IdentifyInfo redefinition = Info(0x005, Param(1), {"v"});
    // The first attempt has to fail, or the steps below would prove nothing about replacing a
    // definition.
    ASSERT_FALSE(table.AddIdentify("M", redefinition));
    std::uint32_t mask = 0;
    ASSERT_TRUE(table.GetIdentifyTypeMask("M", mask));
    // Clearing the bits through the mask, unlike UndefIndentify, leaves the platform bits alone.
    // 0x009 becomes 0x008, the new record adds 0x005, and the entry ends as 0x00D with platform 2.
    ASSERT_TRUE(table.SetIdentifyTypeMask("M", mask & ~Divuvazov::IDENTIFY_DEFINITION_BITS));
    EXPECT_TRUE(table.AddIdentify("M", redefinition));
    ExpectEntry(Entry(table, "M"), Info(0x00D, Param(1), {"v"}, 2));
}

TEST(IdentifyLogger, AccessorsOnHitAndMiss)
{
    IdentifyLogger table;
    table.AddIdentify("M", Info(0x001, "a", {"p"}, 4));

    // 99 is a value no getter here would store, so it shows whether a miss writes to the output.
    // GetMacroArchAttr sets it to 0, while GetIdentifyTypeMask leaves it as it was.
    std::uint32_t value = 99;
    EXPECT_FALSE(table.GetMacroArchAttr("N", value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(table.GetMacroArchAttr("M", value));
    EXPECT_EQ(value, 4u);

    value = 99;
    EXPECT_FALSE(table.GetIdentifyTypeMask("N", value));
    EXPECT_EQ(value, 99u);
    EXPECT_FALSE(table.SetIdentifyTypeMask("N", 1));
    // The setter replaces the mask as a whole and does not merge it with the old one.
    EXPECT_TRUE(table.SetIdentifyTypeMask("M", 0x011));
    EXPECT_TRUE(table.GetIdentifyTypeMask("M", value));
    EXPECT_EQ(value, 0x011u);

    std::string text = "keep";
    EXPECT_FALSE(table.GetMacSubstitutionText("N", text));
    EXPECT_EQ(text, "keep");
    EXPECT_FALSE(table.SetMacSubstitutionText("N", "x"));
    EXPECT_TRUE(table.SetMacSubstitutionText("M", "b"));
    EXPECT_TRUE(table.GetMacSubstitutionText("M", text));
    EXPECT_EQ(text, "b");

    std::vector<std::string> args = {"keep"};
    EXPECT_FALSE(table.GetMacroArgs("N", args));
    EXPECT_EQ(args, std::vector<std::string>{"keep"});
    // A setter that misses reports false and must not enter the name; the checks on "N" at the end
    // would show it.
    EXPECT_FALSE(table.SetMacroArgs("N", {"q"}));
    EXPECT_TRUE(table.SetMacroArgs("M", {"q", "r"}));
    EXPECT_TRUE(table.GetMacroArgs("M", args));
    EXPECT_EQ(args, (std::vector<std::string>{"q", "r"}));

    EXPECT_FALSE(table.IsIdentifyExist("N"));
    EXPECT_FALSE(table.IsMacroDefined("N"));
}

TEST(IdentifyLogger, MissOnlyClearsThePlatformTypeOfTheRecord)
{
    IdentifyLogger table;
    // The record is filled beforehand to show what a miss touches. Text, mask and parameters
    // survive, so a caller that reuses a record must go by the return value and not by its
    // contents.
    IdentifyInfo info = Info(0x005, "t", {"a"}, 7);
    EXPECT_FALSE(table.GetIdentify("N", info));
    ExpectEntry(info, Info(0x005, "t", {"a"}, 0));
    EXPECT_FALSE(table.IsIdentifyExist("N"));
}

TEST(IdentifyLogger, AddMacroPlatformTypeEntersKnownNames)
{
    IdentifyLogger table;
    // An unknown name is entered with mask 0, like a white-list name. The second call ORs its bits
    // in: 2 and 4 give 6.
    table.AddMacroPlatformType("SKIPPED", 2);
    ExpectEntry(Entry(table, "SKIPPED"), WhiteList(2));
    table.AddMacroPlatformType("SKIPPED", 4);
    ExpectEntry(Entry(table, "SKIPPED"), WhiteList(6));
    // Zero bits still enter the name, so it becomes known without belonging to a platform.
    table.AddMacroPlatformType("ZERO", 0);
    ExpectEntry(Entry(table, "ZERO"), WhiteList(0));

    table.AddIdentify("D", Info(0x001, "1"));
    table.AddMacroPlatformType("D", 1);
    // On a defined name the call changes the platform bits and leaves the definition as it is.
    ExpectEntry(Entry(table, "D"), Info(0x001, "1", {}, 1));
}

TEST(IdentifyLogger, RelatedMacrosOrTheirBitsAndEnterMissingNames)
{
    IdentifyLogger table;
    table.AddIdentify("A", Info(0x001, "B", {}, 1));
    table.AddIdentify("B", WhiteList(2));
    // The starting value shows that the result is ORed in, not overwritten: 0x10 with 1 from A and
    // 2 from B gives 0x13. C is unknown, adds nothing and is entered with no bits.
    std::uint32_t platform = 0x10;
    table.GetMacroPlatformTypeFromRelatedMacro({"A", "B", "C"}, platform);
    EXPECT_EQ(platform, 0x13u);
    EXPECT_TRUE(table.IsIdentifyExist("C"));
    ExpectEntry(Entry(table, "C"), WhiteList(0));

    platform = 0;
    table.GetMacroPlatformTypeFromRelatedMacro({}, platform);
    EXPECT_EQ(platform, 0u);
}

// Records the lookups that the table reports.
class LookupLog final : public Divuvazov::MacroLookupObserver {
public:
    // The name and the bits are copied, so the log can be checked after the lookups without
    // relying on references into the table.
    void MacroLookedUp(const std::string& name, const IdentifyInfo& entry) override
    {
        names.push_back(name);
        bits.push_back(entry.platformType);
    }
    std::vector<std::string> names;
    std::vector<std::uint32_t> bits;
};

TEST(IdentifyLogger, HitsGoToTheInstalledLookupObserver)
{
    IdentifyLogger table;
    table.AddIdentify("ARM_MACRO", Info(0x001, "1", {}, 2));
    table.AddIdentify("X86_NAME", WhiteList(1));
    IdentifyInfo info;
    table.GetIdentify("ARM_MACRO", info);  // nobody is told: no observer yet

    LookupLog log;
    // The table hands back the same pointer, so it refers to this log and does not hold a copy;
    // the log has to live as long as it is installed.
    table.SetLookupObserver(&log);
    EXPECT_EQ(table.GetLookupObserver(), &log);
    table.GetIdentify("ARM_MACRO", info);
    table.GetIdentify("MISSING", info);  // a miss is not reported
    table.GetIdentify("X86_NAME", info);  // known, never defined: reported
    std::uint32_t mask = 0;
    table.GetIdentifyTypeMask("ARM_MACRO", mask);  // only GetIdentify reports
    // With the observer removed, the last lookup goes unrecorded, which is why X86_NAME appears
    // once in the expected names.
    table.SetLookupObserver(nullptr);
    table.GetIdentify("X86_NAME", info);

    // The bits are those of the entry at the time of the lookup and follow the order of the names:
    // 2 for ARM_MACRO, then 1 for X86_NAME.
    EXPECT_EQ(log.names, (std::vector<std::string>{"ARM_MACRO", "X86_NAME"}));
    EXPECT_EQ(log.bits, (std::vector<std::uint32_t>{2, 1}));
}

TEST(IdentifyLogger, MapIsOrderedByteWise)
{
    IdentifyLogger table;
    // The order follows byte values: "_" is 0x5F, after the capitals and before the small letters,
    // so "A_" comes after "AB". The byte 0xC3 sorts last because std::string compares bytes as
    // unsigned.
    for (const char* name : {"b", "\xC3\xA9", "B", "AB", "A", "_A", "a1", "A_"}) {
        table.AddIdentify(name, Info(0x001, "1"));
    }
    table.AddIdentify("Known", WhiteList(1));
    std::vector<std::string> names;
    std::vector<std::string> defined;
    for (const auto& [name, info] : table.GetIdentifies()) {
        names.push_back(name);
        // Iterating gives known-only names too, so a reader that wants macros must test the bit.
        // "Known" is missing from the second list for this reason.
        if (info.typeMask & Divuvazov::IDENTIFY_DEFINED) {
            defined.push_back(name);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "AB", "A_", "B", "Known", "_A", "a1", "b", "\xC3\xA9"}));
    EXPECT_EQ(defined, (std::vector<std::string>{"A", "AB", "A_", "B", "_A", "a1", "b", "\xC3\xA9"}));
}

// Every entry is found by every way in (lookup, a copy, an assigned table),
// and no name that was never entered, also among many entries whose bytes
// differ in one place only and among the shortest names.
TEST(IdentifyLogger, EntriesAreFoundAndOthersAreNot)
{
    std::vector<std::string> entered;
    std::vector<std::string> others;
    for (int i = 0; i < 6000; ++i) {
        const std::string digits = std::to_string(i);
        // The digits make each name unique and the run of x varies the length from 2 to 44 bytes:
        // 41 gives "_x41", 42 gives "_xx42". Even numbers are entered and odd ones are kept for
        // the misses.
        std::string name = "_" + std::string(static_cast<std::size_t>(i % 40), 'x') + digits;
        (i % 2 == 0 ? entered : others).push_back(name);
    }
    for (const char* name : {"a", "_", "ab", "abc"}) {
        entered.push_back(name);
    }
    // Several of these are close to an entered name: "abd" differs from "abc" in its last byte,
    // "ba" has the bytes of "ab" swapped, and "abcd" is "abc" with one more.
    for (const char* name : {"b", "Z", "ba", "abd", "bbc", "", "abcd"}) {
        others.push_back(name);
    }
    IdentifyLogger table;
    for (std::size_t i = 0; i < entered.size(); ++i) {
        // Defined and known-only names alike.
        table.AddIdentify(entered[i], i % 3 == 0 ? WhiteList(1) : Info(0x001, "1"));
    }
    IdentifyLogger copied(table);
    IdentifyLogger assigned;
    // This entry must be gone after the assignment, which replaces the contents and does not merge
    // them.
    assigned.AddIdentify("other", Info(0x001, "1"));
    assigned = table;
    // Pointers are listed because a list of tables would hold fresh copies, and the loop would
    // then test those instead of the three objects.
    for (IdentifyLogger* t : {&table, &copied, &assigned}) {
        IdentifyLogger& each = *t;
        for (const std::string& name : entered) {
            // ASSERT ends the test at the first wrong name, where EXPECT could print thousands of
            // failures for one broken lookup.
            ASSERT_NE(each.FindIdentify(name), nullptr) << name;
            ASSERT_TRUE(each.IsIdentifyExist(name)) << name;
        }
        for (const std::string& name : others) {
            ASSERT_EQ(each.FindIdentify(name), nullptr) << name;
            ASSERT_FALSE(each.IsIdentifyExist(name)) << name;
        }
    }
    EXPECT_FALSE(assigned.IsIdentifyExist("other"));
}

}  // namespace

// The architecture macro tables and the run-wide white lists.
#include "tessel/model/Macro.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

using namespace model::macro;

namespace {
// Pins the macro tables of each platform and the way a run's WhiteLists changes them. The tests
// turn each table into a set, so a set as large as its table shows that no name is repeated, and
// membership in a set shows which platform a name marks. One test asks the host's gcc for its own
// predefined names and checks the ARM and other tables against them. The last test changes a
// WhiteLists object step by step, so its later checks depend on the names added earlier.
template <typename List>
std::set<std::string> as_set(const List& list)
{
    // A set drops repeated names, which is what the size comparisons in the tests rely on.
    return std::set<std::string>(list.begin(), list.end());
}
}  // namespace

TEST(MacroTables, WhiteListsAreDistinctDisjointAndApartFromTheSharedMacros)
{
    auto x86 = as_set(MACROS_X86);
    auto arm = as_set(MACROS_ARM);
    auto other = as_set(MACROS_OTHER);
    // A name listed twice would make the set smaller than the table, so equal sizes mean distinct
    // names.
    EXPECT_EQ(x86.size(), MACROS_X86.size());
    EXPECT_EQ(arm.size(), MACROS_ARM.size());
    EXPECT_EQ(other.size(), MACROS_OTHER.size());
    auto shared = as_set(MACRO_X86_ARM);
    // Only the number of distinct shared names is fixed here; the length of the table itself is
    // not compared.
    EXPECT_EQ(shared.size(), 221u);
    for (const auto* list : {&x86, &arm, &other}) {
        for (const std::string& name : *list) {
            EXPECT_EQ(shared.count(name), 0u) << name;
            // Each name comes from one of the three sets, so the sum is at least 1. A name in both
            // x86 and ARM would give 2 and fail.
            int lists = static_cast<int>(x86.count(name) + arm.count(name) + other.count(name));
            EXPECT_EQ(lists, 1) << name;
        }
    }
    EXPECT_TRUE(arm.count("__ARM_ARCH_6ZK__") && arm.count("__ARM_ARCH_6T2__"));
}

// The names that real code tests, each in its platform's table; names of
// operating systems, compilers and libraries in none.
TEST(MacroTables, NamesOfRealCodeAreWhereTheyBelong)
{
    struct Case {
        const char* name;
        // Holds a copy of the whole expected table, and the test compares it by value to find out
        // which table is meant.
        std::set<std::string> table;  // empty: in no table
    };
    const std::set<std::string> x86 = as_set(MACROS_X86);
    const std::set<std::string> arm = as_set(MACROS_ARM);
    const std::set<std::string> other = as_set(MACROS_OTHER);
    const Case cases[] = {
        {"__x86_64__", x86}, {"__amd64__", x86}, {"_M_X64", x86}, {"_M_AMD64", x86}, {"__i386__", x86},
        {"_M_IX86", x86}, {"_M_IX86_FP", x86}, {"__i386", x86}, {"__amd64", x86}, {"__SSE2__", x86},
        {"__AVX2__", x86}, {"__BMI2__", x86}, {"__aarch64__", arm}, {"_M_ARM64", arm}, {"__arm64__", arm},
        {"__arm64", arm}, {"__arm__", arm}, {"_M_ARM", arm}, {"_M_ARMT", arm}, {"_M_ARM64EC", arm},
        {"__ICCARM__", arm}, {"__ARM_NEON", arm}, {"__ARM_NEON__", arm}, {"__ARM_ARCH", arm},
        {"__ARM_FEATURE_CRC32", arm}, {"__powerpc__", other}, {"__powerpc64__", other}, {"__ppc64__", other},
        {"__PPC64__", other}, {"__s390x__", other}, {"__mips__", other}, {"__sparc__", other}, {"__ia64__", other},
        {"__alpha__", other}, {"__riscv", other}, {"__loongarch__", other}, {"__370__", other},
        {"_WIN32", {}}, {"WIN32", {}}, {"__WIN32__", {}}, {"_WIN64", {}}, {"__linux__", {}}, {"__APPLE__", {}},
        {"__GNUC__", {}}, {"__clang__", {}}, {"_MSC_VER", {}}, {"__GLIBC__", {}}, {"__GCC_ASM_FLAG_OUTPUTS__", {}},
        {"__FLT16_MAX__", {}}, {"__FP_FAST_FMA", {}}, {"__SIZEOF_FLOAT128__", {}}, {"__CHAR_UNSIGNED__", {}},
    };
    for (const Case& c : cases) {
        // For "__arm__" the ARM line compares true with true, and the other two compare false with
        // false. The emptiness check matters for names that belong nowhere: their empty set would
        // equal a table that is itself empty, and the right side would then be true by mistake.
        EXPECT_EQ(x86.count(c.name) != 0, c.table == x86 && !x86.empty()) << c.name;
        EXPECT_EQ(arm.count(c.name) != 0, c.table == arm && !arm.empty()) << c.name;
        EXPECT_EQ(other.count(c.name) != 0, c.table == other && !other.empty()) << c.name;
    }
    EXPECT_EQ(MACROS.size(), 129u);
    // 129 entries with 117 distinct names means that 12 entries repeat an earlier one, so repeats
    // are expected in this table, unlike in the white lists.
    EXPECT_EQ(as_set(MACROS).size(), 117u);
    EXPECT_EQ(RE_MACROS.size(), 15u);
    EXPECT_EQ(AARCH64_MACROS_GCC_4_8.size(), 6u);
}

#if defined(__x86_64__)
// gcc names every macro that it predefines on this x86-64 host, with the
// FMA instructions on too: none of them may mark ARM or other code.
TEST(MacroTables, NoArmOrOtherNameIsPredefinedOnX86)
{
    // With -dM -E gcc prints one "#define NAME value" line per predefined macro. Its error output
    // is dropped, so a failure shows only in the status that pclose returns.
    FILE* pipe = ::popen("gcc -mfma -dM -E -x c /dev/null 2>/dev/null", "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> predefined;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream words(line);
        std::string directive;
        std::string name;
        words >> directive >> name;
        // A macro with parameters is cut at the parenthesis: "__INT64_C(c)" becomes "__INT64_C".
        // Without one, find gives npos and substr keeps the whole name.
        predefined.insert(name.substr(0, name.find('(')));
    }
    // A missing or failing gcc must stop the test here, since an empty set of names would pass the
    // loop below.
    ASSERT_EQ(::pclose(pipe), 0);
    // These names show that the output was really parsed and that -mfma took effect, because
    // __FP_FAST_FMA depends on it.
    ASSERT_TRUE(predefined.count("__x86_64__") && predefined.count("__FLT16_MAX__") &&
                predefined.count("__FP_FAST_FMA"));
    std::set<std::string> marked = as_set(MACROS_ARM);
    marked.merge(as_set(MACROS_OTHER));
    for (const std::string& name : marked) {
        EXPECT_EQ(predefined.count(name), 0u) << name;
    }
}
#endif

TEST(WhiteLists, CustomizedNamesJoinX86OnceAndLeaveArm)
{
    WhiteLists lists;
    // The sizes are taken before any change, so that the later checks can count from them.
    const std::size_t x86 = lists.x86.size();
    const std::size_t arm = lists.arm.size();
    EXPECT_EQ(x86, MACROS_X86.size());
    EXPECT_EQ(arm, MACROS_ARM.size());
    EXPECT_EQ(lists.other.size(), MACROS_OTHER.size());

    EXPECT_TRUE(lists.add_customized("__arm__"));
    // A name from the other table is copied to the end of the x86 list and stays where it was,
    // whereas an ARM name moves out of its list.
    EXPECT_TRUE(lists.add_customized("__mips__"));
    EXPECT_EQ(lists.x86.back(), "__mips__");
    EXPECT_EQ(std::count(lists.arm.begin(), lists.arm.end(), "__arm__"), 0);
    EXPECT_EQ(std::count(lists.other.begin(), lists.other.end(), "__mips__"), 1);
    EXPECT_EQ(lists.arm.size(), arm - 1);

    // Given again, or already an x86 name: the lists keep the same names.
    EXPECT_FALSE(lists.add_customized("__arm__"));
    EXPECT_FALSE(lists.add_customized("__x86_64__"));
    // Only __arm__ and __mips__ were new, hence two more names in spite of four calls.
    EXPECT_EQ(lists.x86.size(), x86 + 2);
    EXPECT_EQ(lists.arm.size(), arm - 1);
}

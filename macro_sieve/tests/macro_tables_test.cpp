// The architecture macro tables and the run-wide white lists.
#include "tessel/model/Macro.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

using namespace model::macro;

namespace {
template <typename List>
std::set<std::string> as_set(const List& list)
{
    return std::set<std::string>(list.begin(), list.end());
}
}  // namespace

TEST(MacroTables, WhiteListsAreDistinctDisjointAndApartFromTheSharedMacros)
{
    auto x86 = as_set(MACROS_X86);
    auto arm = as_set(MACROS_ARM);
    auto other = as_set(MACROS_OTHER);
    EXPECT_EQ(x86.size(), 114u);
    EXPECT_EQ(arm.size(), 57u);
    EXPECT_EQ(other.size(), 60u);
    auto shared = as_set(MACRO_X86_ARM);
    EXPECT_EQ(shared.size(), 221u);
    for (const auto* list : {&x86, &arm, &other}) {
        for (const std::string& name : *list) {
            EXPECT_EQ(shared.count(name), 0u) << name;
            int lists = static_cast<int>(x86.count(name) + arm.count(name) + other.count(name));
            EXPECT_EQ(lists, 1) << name;
        }
    }
    EXPECT_TRUE(arm.count("__ARM_ARCH_6ZK__") && arm.count("__ARM_ARCH_6T2__"));
    EXPECT_EQ(MACROS.size(), 129u);
    EXPECT_EQ(as_set(MACROS).size(), 117u);
    EXPECT_EQ(RE_MACROS.size(), 15u);
    EXPECT_EQ(AARCH64_MACROS_GCC_4_8.size(), 6u);
}

#if defined(__x86_64__)
// gcc names every macro that it predefines on this x86-64 host, with the
// FMA instructions on too: none of them may mark ARM or other code.
TEST(MacroTables, NoArmOrOtherNameIsPredefinedOnX86)
{
    FILE* pipe = ::popen("gcc -mfma -dM -E -x c /dev/null 2>/dev/null", "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> predefined;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream words(line);
        std::string directive;
        std::string name;
        words >> directive >> name;
        predefined.insert(name.substr(0, name.find('(')));
    }
    ASSERT_EQ(::pclose(pipe), 0);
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
    EXPECT_EQ(lists.x86.size(), 114u);
    EXPECT_EQ(lists.arm.size(), 57u);
    EXPECT_EQ(lists.other.size(), 60u);

    EXPECT_TRUE(lists.add_customized("__arm__"));
    EXPECT_TRUE(lists.add_customized("__mips__"));
    EXPECT_EQ(lists.x86.back(), "__mips__");
    EXPECT_EQ(std::count(lists.arm.begin(), lists.arm.end(), "__arm__"), 0);
    EXPECT_EQ(std::count(lists.other.begin(), lists.other.end(), "__mips__"), 1);
    EXPECT_EQ(lists.arm.size(), 56u);

    // Given again, or already an x86 name: the lists keep the same names.
    EXPECT_FALSE(lists.add_customized("__arm__"));
    EXPECT_FALSE(lists.add_customized("__x86_64__"));
    EXPECT_EQ(lists.x86.size(), 116u);
    EXPECT_EQ(lists.arm.size(), 56u);
}

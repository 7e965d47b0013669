/*
 * The ordered table behind scopes and the target table: definition order
 * kept across replacement, removal and re-definition, also after the
 * table compacts its holes.
 */
#include <gtest/gtest.h>

#include "utils/ordered_table.h"
#include "variable/variable.h"

namespace recipe_loom {
namespace {

// Flattens the table into "name=value" strings in the order for_each visits them, so one vector
// comparison checks the order, the values and that an erased entry is no longer visited.
std::vector<std::string> names_of(const OrderedTable<Variable>& table)
{
    std::vector<std::string> names;
    table.for_each([&](const Variable& var) { names.push_back(var.name() + "=" + var.value()); });
    return names;
}

void put(OrderedTable<Variable>& table, const std::string& name, const std::string& value)
{
    auto var = std::make_shared<Variable>(name, value);
    // The key comes from the variable and not from the parameter, whose text may be a temporary of
    // the caller, and it is taken before the move leaves var empty.
    std::string_view key = var->name();
    table.put(key, std::move(var));
}

TEST(OrderedTable, ReplacingKeepsThePlaceAndRemovalMovesToTheEnd)
{
    OrderedTable<Variable> table;
    put(table, "a", "1");
    put(table, "b", "2");
    put(table, "c", "3");
    put(table, "a", "4");
    EXPECT_EQ(names_of(table), (std::vector<std::string>{"a=4", "b=2", "c=3"}));
    // Replacing "a" above left it first, but erasing "b" gives up its place, so the next put lands
    // behind "c".
    table.erase("b");
    put(table, "b", "5");
    EXPECT_EQ(names_of(table), (std::vector<std::string>{"a=4", "c=3", "b=5"}));
    EXPECT_EQ(table.find("b")->value(), "5");
    EXPECT_EQ(table.find("zz"), nullptr);
}

TEST(OrderedTable, CompactionKeepsOrderAndLookups)
{
    OrderedTable<Variable> table;
    for (int i = 0; i < 200; ++i) {
        put(table, "v" + std::to_string(i), std::to_string(i));
    }
    // Erases v0, v3, ..., v198, which is 67 of the 200 entries; v1 becomes the first and v199
    // stays the last.
    for (int i = 0; i < 200; i += 3) {
        table.erase("v" + std::to_string(i));
    }
    std::vector<std::string> names = names_of(table);
    // A fatal check, since front() and back() below need a vector that is not empty.
    ASSERT_EQ(names.size(), table.size());
    EXPECT_EQ(names.front(), "v1=1");
    EXPECT_EQ(names.back(), "v199=199");
    for (int i = 0; i < 200; ++i) {
        Variable* var = table.find("v" + std::to_string(i));
        EXPECT_EQ(var == nullptr, i % 3 == 0) << i;
    }
}

}  // namespace
}  // namespace recipe_loom

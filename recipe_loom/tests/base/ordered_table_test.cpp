/*
 * The ordered table behind scopes and the target table: definition order
 * kept across replacement, removal and re-definition, also after the
 * table compacts its holes, and the same answers from a small table
 * searched in order as from a large one with its hash index, beside a
 * plain list of the same steps. The list of unique words keeps first
 * occurrences in order however often its storage moves, short words
 * (held inside the string itself) among them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "base/ordered_table.h"
#include "base/unique_words.h"
#include "eval/variable.h"

namespace recipe_loom {
namespace {

// Gives the live entries as "name=value" in the order for_each visits them, so one comparison
// checks order, names and values together.
std::vector<std::string> names_of(const OrderedTable<Variable>& table)
{
    std::vector<std::string> names;
    table.for_each([&](const Variable& var) { names.push_back(var.name() + "=" + var.value()); });
    return names;
}

void put(OrderedTable<Variable>& table, const std::string& name, const std::string& value)
{
    auto var = std::make_shared<Variable>(name, value);
    // The key is read before the move: the order in which call arguments are evaluated is
    // unspecified, and a moved-from shared_ptr is null.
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
    // Erasing gives up the place: b, put back with a new value, comes after c, while replacing a
    // above left it first.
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
    // Takes out 0, 3, ..., 198, which is 67 of the 200 names, and leaves 133 between the holes. v0
    // is gone, so v1 comes first; 199 leaves a remainder of 1, so v199 is still last.
    for (int i = 0; i < 200; i += 3) {
        table.erase("v" + std::to_string(i));
    }
    std::vector<std::string> names = names_of(table);
    // size() has to count live entries, not the holes erased ones may leave.
    ASSERT_EQ(names.size(), table.size());
    EXPECT_EQ(names.front(), "v1=1");
    EXPECT_EQ(names.back(), "v199=199");
    for (int i = 0; i < 200; ++i) {
        Variable* var = table.find("v" + std::to_string(i));
        EXPECT_EQ(var == nullptr, i % 3 == 0) << i;
    }
}

// Runs the same steps on the table and on a plain vector searched from the front, for sizes 0, 3,
// ..., 90, so that tables with and without a hash index must give the same answers. Size 0 leaves
// "late" as the one entry.
TEST(OrderedTable, EverySizeAnswersAsAPlainList)
{
    for (int size = 0; size <= 90; size += 3) {
        OrderedTable<Variable> table;
        std::vector<std::pair<std::string, std::string>> model;
        auto store = [&](const std::string& name, const std::string& value) {
            put(table, name, value);
            auto it = std::find_if(model.begin(), model.end(), [&](const auto& entry) { return entry.first == name; });
            if (it != model.end()) {
                it->second = value;
            } else {
                model.emplace_back(name, value);
            }
        };
        auto remove = [&](const std::string& name) {
            auto it = std::find_if(model.begin(), model.end(), [&](const auto& entry) { return entry.first == name; });
            // erase tells whether the name was there, so the model is searched before its own
            // entry goes.
            EXPECT_EQ(table.erase(name), it != model.end()) << name;
            if (it != model.end()) {
                model.erase(it);
            }
        };
        for (int i = 0; i < size; ++i) {
            store("n" + std::to_string(i), "first");
        }
        for (int i = 0; i < size; i += 4) {
            store("n" + std::to_string(i), "again");
        }
        for (int i = 1; i < size; i += 5) {
            remove("n" + std::to_string(i));
        }
        remove("absent");
        // These names are among those removed above, so each comes back at the end. With size 12,
        // n1, n6 and n11 go and n1 and n11 return: the order is n0, n2 to n5, n7 to n10, n1, n11,
        // late.
        for (int i = 1; i < size; i += 10) {
            store("n" + std::to_string(i), "back");
        }
        store("late", "last");
        std::vector<std::string> expected;
        for (const auto& [name, value] : model) {
            expected.push_back(name + "=" + value);
        }
        EXPECT_EQ(names_of(table), expected) << size;
        EXPECT_EQ(table.size(), model.size()) << size;
        for (int i = 0; i < size; ++i) {
            std::string name = "n" + std::to_string(i);
            auto it = std::find_if(model.begin(), model.end(), [&](const auto& entry) { return entry.first == name; });
            Variable* found = table.find(name);
            ASSERT_EQ(found != nullptr, it != model.end()) << size << " " << name;
            if (found != nullptr) {
                EXPECT_EQ(found->value(), it->second) << size << " " << name;
            }
        }
    }
}

TEST(UniqueWords, KeepFirstOccurrencesInOrderAsAPlainListDoes)
{
    // The expected count is only a hint: the 2000 distinct words below far exceed 0 and 3 and stay
    // under 5000.
    for (std::size_t expected : {0U, 3U, 5000U}) {
        UniqueWords unique(expected);
        std::vector<std::string> plain;
        for (int i = 0; i < 3000; ++i) {
            // Short and long words, each added several times.
            std::string word = std::to_string((i * 7919) % 1000);
            // 7919 shares no factor with 1000, so each number from 0 to 999 comes up three times,
            // 1000 steps apart. One of those three steps is divisible by 3, so a number is added
            // once in its long form and twice in its short one.
            if (i % 3 == 0) {
                word += std::string(40, 'x');
            }
            bool fresh = std::find(plain.begin(), plain.end(), word) == plain.end();
            if (fresh) {
                plain.push_back(word);
            }
            EXPECT_EQ(unique.add(word), fresh) << word;
        }
        EXPECT_EQ(unique.words(), plain);
        for (const std::string& word : plain) {
            EXPECT_TRUE(unique.contains(word));
        }
        EXPECT_FALSE(unique.contains("absent"));
        // take() comes last, so no check depends on what it leaves behind.
        EXPECT_EQ(unique.take(), plain);
    }
}

}  // namespace
}  // namespace recipe_loom

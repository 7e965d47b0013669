/*
 * The orders of the directory replacements: entry lists sorted and merged
 * with later readings, gone entries dropped, and the two path orders of the
 * sorted tree walk.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dir/dir_listing.h"
#include "dir/tree_walk.h"

namespace {

// Builds a list in the order of names, or a null list if there are none. The caller must release
// it with zul_free_ent, directly or through the state it is joined to.
struct zul_dir_ent* make_list(const std::vector<std::string>& names)
{
    struct zul_dir_ent* head = nullptr;
    // Nodes are put in front of the head, so the names are taken from last to first to end up in
    // the given order.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        struct dirent64 entry = {};
        entry.d_reclen = sizeof entry;
        // The copy is unchecked: a name must fit d_name, 256 bytes with its ending zero on Linux.
        strcpy(entry.d_name, it->c_str());
        struct zul_dir_ent* node = zul_new_ent(&entry);
        node->next = head;
        head = node;
    }
    return head;
}

std::vector<std::string> names_of(const struct zul_dir_ent* list)
{
    std::vector<std::string> names;
    for (; list != nullptr; list = list->next) {
        names.emplace_back(list->ent.d_name);
    }
    return names;
}

TEST(ZulDirListing, SortsByteWise)
{
    // Sorting relinks the list, so the returned head must be used. In byte order '.' (46) comes
    // before 'C' (67), '_' (95) and 'a' (97), and a name comes before its own extensions, a before
    // a2.
    struct zul_dir_ent* list = zul_sort_ents(make_list({"b", "a", "..", "C", "c", ".", "a2", "_x"}));
    EXPECT_EQ(names_of(list), (std::vector<std::string>{".", "..", "C", "_x", "a", "a2", "b", "c"}));
    zul_free_ent(list);
}

TEST(ZulDirListing, LaterReadingsAppendOnlyNewNames)
{
    struct zul_dir_state state = {};
    zul_concat_list(&state, zul_sort_ents(make_list({"b", "a", "c"})));
    struct zul_dir_ent* again = zul_sort_ents(make_list({"c", "d", "a", "0new"}));
    // The second reading is sorted to 0new, a, c, d; dropping the known a and c leaves 0new and d
    // to append. 0new stays behind c because entries already listed must keep their positions.
    zul_concat_list(&state, zul_drop_known_ents(&state, again));
    EXPECT_EQ(names_of(state.head), (std::vector<std::string>{"a", "b", "c", "0new", "d"}));
    zul_free_ent(state.head);
}

TEST(ZulDirListing, GoneEntriesDroppedButTheLast)
{
    struct zul_dir_state state = {};
    zul_concat_list(&state, make_list({"a", "b", "c", "d"}));
    for (struct zul_dir_ent* e = state.head; e != nullptr; e = e->next) {
        e->gone = strcmp(e->ent.d_name, "c") != 0;  // all but c are gone
    }
    // d is marked gone too but stays, as the last entry is kept whatever its mark. The returned
    // pointer refers to a node still in the list, so freeing state.head covers it.
    struct zul_dir_ent* last = zul_remove_deleted_ent(&state);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->ent.d_name, "d");
    EXPECT_EQ(names_of(state.head), (std::vector<std::string>{"c", "d"}));
    zul_free_ent(state.head);

    struct zul_dir_state empty = {};
    EXPECT_EQ(zul_remove_deleted_ent(&empty), nullptr);
}

TEST(ZulDirListing, LargeReadingsStayInOrder)
{
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) {
        // 7919 shares no factor with 5000, so the remainders run through 0 to 4999 once each in a
        // scattered order: 0, 2919, 838 and so on. No name is repeated.
        names.push_back("f" + std::to_string((i * 7919) % 5000));
    }
    struct zul_dir_state state = {};
    zul_concat_list(&state, zul_sort_ents(make_list(names)));
    names.push_back("zz");
    zul_concat_list(&state, zul_drop_known_ents(&state, zul_sort_ents(make_list(names))));
    std::vector<std::string> got = names_of(state.head);
    ASSERT_EQ(got.size(), 5001u);
    // The last entry is left out since it comes from the second reading, whose 5000 other names
    // were already known.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end() - 1));
    EXPECT_EQ(got.back(), "zz");
    zul_free_ent(state.head);
}

// Returns the paths as sorted by the collection. Each path is added with the same type and zeroed
// data, even the directories, so nothing but the path can influence the order.
std::vector<std::string> walk_order(const std::vector<std::string>& visits, bool depth_first)
{
    ZulTreeCollection<struct stat> walk;
    struct stat st = {};
    struct FTW position = {};
    for (const std::string& path : visits) {
        EXPECT_TRUE(walk.add(path.c_str(), &st, FTW_F, &position));
    }
    walk.sort(depth_first);
    std::vector<std::string> order;
    for (size_t i = 0; i < walk.size(); ++i) {
        order.emplace_back(walk[i].path);
    }
    return order;
}

TEST(ZulTreeWalk, PreOrderIsByteWise)
{
    // '-' (45) sorts before '/' (47), so d-x lands between d and its contents. A directory still
    // precedes what is below it.
    EXPECT_EQ(walk_order({"d", "d/b", "d/a", "d-x", "d/a/z"}, false),
              (std::vector<std::string>{"d", "d-x", "d/a", "d/a/z", "d/b"}));
}

TEST(ZulTreeWalk, DepthFirstKeepsDirectoriesAfterTheirContents)
{
    // The real walk with FTW_DEPTH visits contents before their directory.
    const std::vector<std::string> visits = {"d/b/y", "d/b", "d-x/q", "d-x", "d/a", "d"};
    // Paths are ordered part by part, so the whole tree of d comes before d-x; plain byte order
    // would put d-x/q ahead of d/a.
    const std::vector<std::string> order = walk_order(visits, true);
    EXPECT_EQ(order, (std::vector<std::string>{"d/a", "d/b/y", "d/b", "d", "d-x/q", "d-x"}));
    // No directory comes before anything below it.
    for (size_t i = 0; i < order.size(); ++i) {
        for (size_t j = i + 1; j < order.size(); ++j) {
            // rfind with position 0 tests whether the later path starts with the earlier one. The
            // added slash keeps d-x from counting as below d.
            EXPECT_NE(order[j].rfind(order[i] + "/", 0), 0u) << order[j] << " after " << order[i];
        }
    }
}

TEST(ZulTreeWalk, DepthFirstOrderOfRootsAndSlashes)
{
    // A root written with a trailing slash, and "/" itself, still come after their contents. In
    // the last check ab is compared with abc as a whole part, and the shorter one comes first.
    EXPECT_LT(zul_compare_paths_depth_first("top/a", "top/"), 0);
    EXPECT_GT(zul_compare_paths_depth_first("/", "/a"), 0);
    EXPECT_EQ(zul_compare_paths_depth_first("x/y", "x/y"), 0);
    EXPECT_LT(zul_compare_paths_depth_first("x/a", "x/b"), 0);
    EXPECT_LT(zul_compare_paths_depth_first("x/ab/c", "x/abc"), 0);
}

}  // namespace

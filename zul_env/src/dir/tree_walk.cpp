/*
 * Collection and ordering of a tree walk (see tree_walk.h).
 */
#include "dir/tree_walk.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/zul_diag.h"

namespace {

/* Stable merge sort of node pointers. */
template <class Node, class Less>
void merge_sort(Node** items, Node** scratch, size_t count, Less less)
{
    if (count < 2) {
        return;
    }
    const size_t half = count / 2;
    // Both halves can share the start of scratch, because each has copied its result back into
    // items before the next one uses it.
    merge_sort(items, scratch, half, less);
    merge_sort(items + half, scratch, count - half, less);
    size_t i = 0;
    size_t j = half;
    size_t k = 0;
    while (i < half && j < count) {
        // The right item goes first only when it is strictly less, so equal items keep their
        // order.
        scratch[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
    }
    while (i < half) {
        scratch[k++] = items[i++];
    }
    while (j < count) {
        scratch[k++] = items[j++];
    }
    memcpy(items, scratch, count * sizeof *items);
}

void report(const char* text)
{
    zul_note("%s: %s", text, strerror(errno));
}

}  // namespace

int zul_compare_paths(const char* a, const char* b) { return strcmp(a, b); }

// Comparing whole names keeps a subtree together: "a/b" sorts before "a-b", though strcmp puts
// "a-b" first because '-' is below '/'. "a/b" also sorts before "a", its ancestor.
int zul_compare_paths_depth_first(const char* a, const char* b)
{
    for (;;) {
        const size_t la = strcspn(a, "/");
        const size_t lb = strcspn(b, "/");
        const size_t common = la < lb ? la : lb;
        int c = memcmp(a, b, common);
        if (c == 0 && la != lb) {
            // One name is a prefix of the other: the shorter is smaller.
            c = la < lb ? -1 : 1;
        }
        if (c != 0) {
            return c;
        }
        a += la;
        b += lb;
        // Same name: go on below it; a path that ends here is the ancestor
        // and comes after what lies inside it.
        const bool a_ends = *a == '\0' || (a[0] == '/' && a[strspn(a, "/")] == '\0');
        // Trailing slashes count as the end of a path, so "a/" and "a" compare equal.
        const bool b_ends = *b == '\0' || (b[0] == '/' && b[strspn(b, "/")] == '\0');
        if (a_ends || b_ends) {
            return a_ends == b_ends ? 0 : (a_ends ? 1 : -1);
        }
        // A run of slashes is skipped as one separator, so "a//b" equals "a/b".
        a += strspn(a, "/");
        b += strspn(b, "/");
    }
}

template <class Stat>
ZulTreeCollection<Stat>::~ZulTreeCollection()
{
    for (size_t i = 0; i < count_; ++i) {
        free(nodes_[i]->path);
        free(nodes_[i]);
    }
    free(nodes_);
}

template <class Stat>
bool ZulTreeCollection<Stat>::add(const char* path, const Stat* st, int type, const struct FTW* position)
{
    if (count_ == capacity_) {
        const size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
        // The result is held apart from nodes_, so that after a failure the old array is still
        // there for the destructor to free.
        void* grown = realloc(nodes_, capacity * sizeof *nodes_);
        if (grown == nullptr) {
            report("create strcut file_node failed\n");
            return false;
        }
        nodes_ = static_cast<ZulTreeNode<Stat>**>(grown);
        capacity_ = capacity;
    }
    auto* node = static_cast<ZulTreeNode<Stat>*>(calloc(1, sizeof(ZulTreeNode<Stat>)));
    if (node == nullptr) {
        report("create strcut file_node failed\n");
        return false;
    }
    node->path = strdup(path);
    if (node->path == nullptr) {
        report("malloc file_node->fpath failed\n");
        free(node);
        return false;
    }
    // Without a stat record the node keeps the zeros from calloc.
    if (st != nullptr) {
        memcpy(&node->st, st, sizeof node->st);
    }
    node->type = type;
    if (position != nullptr) {
        node->position = *position;
    }
    // The node is counted only once it is complete, so a failed add leaves the stored visits as
    // they were.
    nodes_[count_++] = node;
    return true;
}

template <class Stat>
void ZulTreeCollection<Stat>::sort(bool depth_first)
{
    if (count_ < 2) {
        return;
    }
    // One buffer of count_ pointers serves the whole recursion. If it cannot be allocated, the
    // nodes stay in their present order and the caller learns of it only through the message.
    auto** scratch = static_cast<ZulTreeNode<Stat>**>(malloc(count_ * sizeof *nodes_));
    if (scratch == nullptr) {
        report("malloc file_node->ftwbuf failed\n");
        return;
    }
    int (*compare)(const char*, const char*) = depth_first ? zul_compare_paths_depth_first : zul_compare_paths;
    merge_sort(nodes_, scratch, count_,
               [compare](const ZulTreeNode<Stat>* x, const ZulTreeNode<Stat>* y) {
                   return compare(x->path, y->path) < 0;
               });
    free(scratch);
}

// The member definitions are in this source file and the header declares these two instantiations
// extern, so a further Stat type needs its own line here to link.
template class ZulTreeCollection<struct stat>;
template class ZulTreeCollection<struct stat64>;

/*
 * The sorted tree walk of nftw for the programs of ZUL_NFTWLIST: the real
 * walk collects every visited path with its stat record, type and position;
 * the collection is then ordered and handed to the program's callback.
 *
 * The order is byte-wise (strcmp) by path. A walk with FTW_DEPTH must still
 * deliver a directory after everything inside it, so there paths are
 * compared name by name and an ancestor comes after its descendants.
 */
#ifndef ZUL_DIR_TREE_WALK_H
#define ZUL_DIR_TREE_WALK_H

#include <ftw.h>
#include <stddef.h>
#include <sys/stat.h>

/* One visited path. */
template <class Stat>
struct ZulTreeNode {
    char* path;
    Stat st;
    int type;
    struct FTW position;
};

/* The paths of one walk, in visiting order until sorted. */
template <class Stat>
class ZulTreeCollection {
public:
    ZulTreeCollection() = default;
    ~ZulTreeCollection();
    ZulTreeCollection(const ZulTreeCollection&) = delete;
    ZulTreeCollection& operator=(const ZulTreeCollection&) = delete;

    /* Stores a copy of one visit; false without memory (with the message). */
    bool add(const char* path, const Stat* st, int type, const struct FTW* position);

    /* Orders the nodes: strcmp order, or depth-first order for FTW_DEPTH;
     * equal paths keep their visiting order. */
    void sort(bool depth_first);

    size_t size() const { return count_; }
    const ZulTreeNode<Stat>& operator[](size_t i) const { return *nodes_[i]; }

private:
    ZulTreeNode<Stat>** nodes_ = nullptr;
    size_t count_ = 0;
    size_t capacity_ = 0;
};

/* Path orders: <0, 0 or >0 as strcmp. */
int zul_compare_paths(const char* a, const char* b);
int zul_compare_paths_depth_first(const char* a, const char* b);

extern template class ZulTreeCollection<struct stat>;
extern template class ZulTreeCollection<struct stat64>;

#endif

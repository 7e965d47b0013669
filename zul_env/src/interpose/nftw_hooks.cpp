/*
 * Replacements of nftw and nftw64. A program of ZUL_NFTWLIST gets every
 * path of the walk in sorted order (dir/tree_walk.h): the real walk runs
 * with a collecting callback, then the program's callback sees each path
 * once, its results ignored. A walk with FTW_CHDIR goes to the real function
 * unchanged, since its callback must run inside each visited folder.
 */
#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "base/zul_export.h"
#include "base/zul_real.h"
#include "config/zul_config.h"
#include "dir/tree_walk.h"

namespace {

/* The collection of the walk running on this thread. */
__thread void* g_zul_walk __attribute__((tls_model("initial-exec"))) = nullptr;

template <class Stat>
int input_file_to_list(const char* path, const Stat* st, int type, struct FTW* position)
{
    auto* walk = static_cast<ZulTreeCollection<Stat>*>(g_zul_walk);
    return walk->add(path, st, type, position) ? 0 : -1;
}

template <class Stat, class Real, class Callback>
int sorted_walk(Real real, const char* name, const char* dir, Callback callback, int fds, int flags)
{
    if (real == nullptr) {
        return -1;
    }
    if (zul_pass_through()) {
        return real(dir, callback, fds, flags);
    }
    ZUL_ENTER(name);
    if (!is_in_zul_process_list(ZUL_KIND_NFTW) || (flags & FTW_CHDIR) != 0) {
        ZUL_KEPT(name, "%s %s get real nftw\n");
        return real(dir, callback, fds, flags);
    }
    ZulTreeCollection<Stat> walk;
    void* outer = g_zul_walk;
    g_zul_walk = &walk;
    int result = real(dir, input_file_to_list<Stat>, fds, flags);
    g_zul_walk = outer;
    walk.sort((flags & FTW_DEPTH) != 0);
    for (size_t i = 0; i < walk.size(); ++i) {
        const ZulTreeNode<Stat>& node = walk[i];
        struct FTW position = node.position;
        (void)callback(node.path, &node.st, node.type, &position);
    }
    ZUL_KEPT(name, "%s %s get zul nftw\n");
    return result;
}

}  // namespace

extern "C" ZUL_EXPORT int nftw(const char* dir, __nftw_func_t callback, int fds, int flags)
{
    return sorted_walk<struct stat>(ZUL_REAL(nftw, "nftw"), "nftw", dir, callback, fds, flags);
}

extern "C" ZUL_EXPORT int nftw64(const char* dir, __nftw64_func_t callback, int fds, int flags)
{
    return sorted_walk<struct stat64>(ZUL_REAL(nftw64, "nftw64"), "nftw64", dir, callback, fds, flags);
}

/*
 * Replacements of readdir, readdir64, readdir_r, readdir64_r and closedir.
 * A program of ZUL_DIRLIST gets the entries of a directory sorted by name,
 * without the entries that have disappeared, and names created later only
 * after the sorted ones; the listing of a stream lives until closedir
 * (dir/dir_listing.h). Other programs get the real functions.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "base/zul_export.h"
#include "base/zul_real.h"
#include "bounded/bounded.h"
#include "config/zul_config.h"
#include "dir/dir_listing.h"

namespace {

constexpr int kMaxRereadsPerCall = 4;

/* Reads one entry with a real function; scratch is readdir_r's buffer. */
using EntryReader = const void* (*)(DIR* dir, void* scratch);

const void* read_plain(DIR* dir, void*) { return g_pf_org_readdir(dir); }
const void* read_64(DIR* dir, void*) { return g_pf_org_readdir64(dir); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
const void* read_reentrant(DIR* dir, void* scratch)
{
    struct dirent* result = nullptr;
    int err = g_pf_org_readdir_r(dir, static_cast<struct dirent*>(scratch), &result);
    return err == 0 ? result : nullptr;
}

const void* read_reentrant_64(DIR* dir, void* scratch)
{
    struct dirent64* result = nullptr;
    int err = g_pf_org_readdir64_r(dir, static_cast<struct dirent64*>(scratch), &result);
    return err == 0 ? result : nullptr;
}
#pragma GCC diagnostic pop

[[noreturn]] void out_of_memory(const char* text)
{
    zul_note("%s", text);
    exit(-1);
}

/* Binds a real function or ends the program: a directory listing that
 * silently returned nothing would pass off a missing tree as empty. */
template <class F>
F bind_or_exit(F& slot, const char* name)
{
    F f = zul_real(slot, name);
    if (f == nullptr) {
        const char* error = dlerror();
        zul_note("ZUL_ENV: %s %s\n", name, error != nullptr ? error : "cannot be bound");
        exit(-1);
    }
    return f;
}

/* "." and ".." always exist; another name is gone only when the file system
 * says ENOENT. The name is checked relative to the stream's own descriptor,
 * so neither the /proc link nor a renamed directory can make it look gone. */
bool zul_file_is_exist(const struct zul_dir_state* state, const char* name)
{
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
        return true;
    }
    zul_fstatat_fn real = ZUL_REAL(fstatat, "fstatat");
    if (real == nullptr) {
        zul_log("get lxstat failed, err = %d, function %s line %d\n", ENOSYS, "zul_file_is_exist", __LINE__);
        return true;
    }
    struct stat st;
    ZulBusyScope busy;
    return real(state->fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

/* Reads the whole directory with the real function, sorted, into the state
 * (created when there is none); returns the state or null. */
struct zul_dir_state* update_zul_dir(DIR* dir, struct zul_dir_state* state, EntryReader reader, void* scratch)
{
    ZulBusyScope busy;
    rewinddir(dir);
    struct zul_dir_ent* list = nullptr;
    while (const void* entry = reader(dir, scratch)) {
        struct zul_dir_ent* node = zul_new_ent(entry);
        if (node == nullptr) {
            out_of_memory("ZUL_ENV: read dir: no memory about readdir\n");
        }
        node->next = list;
        list = node;
    }
    list = zul_sort_ents(list);
    if (state == nullptr) {
        const int fd = dirfd(dir);
        zul_lock_dirs();
        state = zul_get_cur_dir(fd);
        if (state == nullptr) {
            state = zul_init_dir(fd);
            if (state == nullptr) {
                zul_unlock_dirs();
                out_of_memory("\n\nZUL_ENV *** update dir no memory about readdir\n");
            }
            zul_push_dir(state);
        }
        zul_unlock_dirs();
    }
    list = zul_drop_known_ents(state, list);
    zul_concat_list(state, list);
    return state;
}

/* Drops the gone entries, anchors the cursor on the last entry and reads
 * the directory again; returns the first new entry or null. */
struct zul_dir_ent* zul_go_real_dir(DIR* dir, struct zul_dir_state* state, EntryReader reader, void* scratch)
{
    state->cursor = zul_remove_deleted_ent(state);
    update_zul_dir(dir, state, reader, scratch);
    return zul_get_next_ent(state);
}

/* The next entry of a listed program's stream, or null at the end. */
const struct dirent64* next_sorted(DIR* dir, EntryReader reader, void* scratch)
{
    const bool once = is_in_zul_process_list(ZUL_KIND_DIR_ONCE) != 0;
    zul_lock_dirs();
    struct zul_dir_state* state = zul_get_cur_dir(dirfd(dir));
    zul_unlock_dirs();

    struct zul_dir_ent* entry = nullptr;
    if (state == nullptr) {
        state = update_zul_dir(dir, nullptr, reader, scratch);
        entry = state->head;
    } else if (state->cursor != nullptr && state->cursor->next != nullptr) {
        entry = state->cursor->next;
    } else if (state->cursor != nullptr && once) {
        entry = nullptr;
    } else {
        if (state->cursor != nullptr) {
            zul_log("process %s %s update_dir_list .................. line %d\n", zul_short_name(),
                    "zul_go_real_dir", __LINE__);
        }
        entry = zul_go_real_dir(dir, state, reader, scratch);
    }
    // Names that the directory keeps listing but that stat no longer finds
    // would be read again and again; a few rereads per call are enough for
    // a directory that is still changing.
    int rereads = 0;
    while (entry != nullptr) {
        if (zul_file_is_exist(state, entry->ent.d_name)) {
            state->cursor = entry;
            return &entry->ent;
        }
        entry->gone = 1;
        state->cursor = entry;
        entry = entry->next;
        if (entry == nullptr) {
            if (once || ++rereads > kMaxRereadsPerCall) {
                break;
            }
            zul_log("process %s %s update_dir_list .................. line %d\n", zul_short_name(), "readdir",
                    __LINE__);
            entry = zul_go_real_dir(dir, state, reader, scratch);
        }
    }
    state->cursor = nullptr;
    return nullptr;
}

/* readdir_r's road: the caller's buffer is scratch while reading and gets
 * the entry handed out; at the end it is given back as it was. */
template <class Entry>
int next_sorted_r(DIR* dir, Entry* buffer, Entry** result, EntryReader reader)
{
    Entry saved;
    memcpy(&saved, buffer, sizeof saved);
    const struct dirent64* entry = next_sorted(dir, reader, buffer);
    if (entry != nullptr) {
        int err = memmove_s(buffer, sizeof *buffer, entry, sizeof *buffer);
        if (err != SEC_EOK) {
            zul_note("ZUL_ENV: %s memmove_s failed, err = %d, function %s line %d\n", zul_short_name(), err,
                     "readdir_r", __LINE__);
            exit(-1);
        }
        *result = buffer;
        return 0;
    }
    memcpy(buffer, &saved, sizeof saved);
    *result = nullptr;
    return 0;
}

}  // namespace

extern "C" ZUL_EXPORT struct dirent* readdir(DIR* dir)
{
    zul_readdir_fn real = bind_or_exit(g_pf_org_readdir, "readdir");
    if (zul_pass_through() || !is_in_zul_process_list(ZUL_KIND_DIR)) {
        return real(dir);
    }
    ZulErrnoKeeper keep;
    const struct dirent64* entry = next_sorted(dir, read_plain, nullptr);
    return reinterpret_cast<struct dirent*>(const_cast<struct dirent64*>(entry));
}

extern "C" ZUL_EXPORT struct dirent64* readdir64(DIR* dir)
{
    zul_readdir64_fn real = bind_or_exit(g_pf_org_readdir64, "readdir64");
    if (zul_pass_through() || !is_in_zul_process_list(ZUL_KIND_DIR)) {
        return real(dir);
    }
    ZulErrnoKeeper keep;
    return const_cast<struct dirent64*>(next_sorted(dir, read_64, nullptr));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
extern "C" ZUL_EXPORT int readdir_r(DIR* __restrict dir, struct dirent* __restrict buffer,
                                    struct dirent** __restrict result)
{
    zul_readdir_r_fn real = bind_or_exit(g_pf_org_readdir_r, "readdir_r");
    if (zul_pass_through() || !is_in_zul_process_list(ZUL_KIND_DIR)) {
        return real(dir, buffer, result);
    }
    ZulErrnoKeeper keep;
    return next_sorted_r(dir, buffer, result, read_reentrant);
}

extern "C" ZUL_EXPORT int readdir64_r(DIR* __restrict dir, struct dirent64* __restrict buffer,
                                      struct dirent64** __restrict result)
{
    zul_readdir64_r_fn real = bind_or_exit(g_pf_org_readdir64_r, "readdir64_r");
    if (zul_pass_through() || !is_in_zul_process_list(ZUL_KIND_DIR)) {
        return real(dir, buffer, result);
    }
    ZulErrnoKeeper keep;
    return next_sorted_r(dir, buffer, result, read_reentrant_64);
}
#pragma GCC diagnostic pop

extern "C" ZUL_EXPORT int closedir(DIR* dir)
{
    zul_closedir_fn real = bind_or_exit(g_pf_org_closedir, "closedir");
    if (!zul_pass_through() && dir != nullptr && is_in_zul_process_list(ZUL_KIND_DIR)) {
        zul_lock_dirs();
        struct zul_dir_state* state = zul_get_cur_dir(dirfd(dir));
        if (state != nullptr) {
            zul_remove_dir(state);
        }
        zul_unlock_dirs();
        if (state != nullptr) {
            zul_free_ent(state->head);
            free(state);
        }
    }
    return real(dir);
}

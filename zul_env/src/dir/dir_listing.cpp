/*
 * Directory states and their entry lists (see dir_listing.h).
 */
#include "dir/dir_listing.h"

#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/zul_diag.h"
#include "bounded/bounded.h"

namespace {

pthread_mutex_t g_zul_mutex_r = PTHREAD_MUTEX_INITIALIZER;
struct zul_dir_state* g_zul_search_dir = nullptr;

const char* name_of(const struct zul_dir_ent* e) { return e->ent.d_name; }

// Merges two sorted lists by relinking their nodes. On equal names the node of a goes first, which
// makes the sort stable.
struct zul_dir_ent* merge(struct zul_dir_ent* a, struct zul_dir_ent* b)
{
    struct zul_dir_ent head = {};
    struct zul_dir_ent* tail = &head;
    while (a != nullptr && b != nullptr) {
        if (strcmp(name_of(b), name_of(a)) < 0) {
            tail->next = b;
            b = b->next;
        } else {
            tail->next = a;
            a = a->next;
        }
        tail = tail->next;
    }
    tail->next = a != nullptr ? a : b;
    return head.next;
}

// qsort and bsearch pass pointers to the array's elements, which are themselves pointers, hence
// the double indirection. The search key is passed as &name for the same reason.
int compare_names(const void* a, const void* b)
{
    return strcmp(*static_cast<const char* const*>(a), *static_cast<const char* const*>(b));
}

bool name_in(const char* const* sorted, size_t count, const char* name)
{
    return bsearch(&name, sorted, count, sizeof *sorted, compare_names) != nullptr;
}

}  // namespace

struct zul_dir_ent* zul_new_ent(const void* real_entry)
{
    struct zul_dir_ent* node = static_cast<struct zul_dir_ent*>(calloc(1, sizeof *node));
    if (node == nullptr) {
        return nullptr;
    }
    const struct dirent64* entry = static_cast<const struct dirent64*>(real_entry);
    // The record's own length limits the copy, since a real entry can be shorter than the full
    // struct. A length beyond the struct is cut to it so that the copy cannot overrun the node.
    size_t length = entry->d_reclen;
    if (length > sizeof node->ent || length < offsetof(struct dirent64, d_name)) {
        length = sizeof node->ent;
    }
    memcpy(&node->ent, entry, length);
    // Ends a name that was cut off by the size limit.
    node->ent.d_name[sizeof node->ent.d_name - 1] = '\0';
    return node;
}

struct zul_dir_ent* zul_sort_ents(struct zul_dir_ent* list)
{
    if (list == nullptr || list->next == nullptr) {
        return list;
    }
    // Split in halves (slow and fast walkers), sort each, merge.
    struct zul_dir_ent* slow = list;
    // The fast walker starts one node ahead so that two nodes split into one and one. Starting
    // both at the head would leave the second half empty and the recursion would never end. Five
    // nodes split into three and two.
    struct zul_dir_ent* fast = list->next;
    while (fast != nullptr && fast->next != nullptr) {
        slow = slow->next;
        fast = fast->next->next;
    }
    struct zul_dir_ent* second = slow->next;
    slow->next = nullptr;
    return merge(zul_sort_ents(list), zul_sort_ents(second));
}

// Takes over list: nodes with known names are freed, the others are relinked in their old order,
// and the caller must go on with the returned head. Names repeated within list itself are not
// compared with each other.
struct zul_dir_ent* zul_drop_known_ents(const struct zul_dir_state* state, struct zul_dir_ent* list)
{
    size_t count = 0;
    for (const struct zul_dir_ent* e = state->head; e != nullptr; e = e->next) {
        ++count;
    }
    if (count == 0) {
        return list;
    }
    // The known names sorted once, then one search per new entry.
    const char** sorted = static_cast<const char**>(malloc(count * sizeof *sorted));
    if (sorted != nullptr) {
        size_t i = 0;
        for (const struct zul_dir_ent* e = state->head; e != nullptr; e = e->next) {
            sorted[i++] = name_of(e);
        }
        qsort(sorted, count, sizeof *sorted, compare_names);
    }
    // Without memory for the sorted array, each name is looked up by walking the state's list,
    // which is slower but gives the same answer.
    auto known = [&](const char* name) {
        if (sorted != nullptr) {
            return name_in(sorted, count, name);
        }
        for (const struct zul_dir_ent* e = state->head; e != nullptr; e = e->next) {
            if (strcmp(name_of(e), name) == 0) {
                return true;
            }
        }
        return false;
    };
    struct zul_dir_ent head = {};
    struct zul_dir_ent* tail = &head;
    while (list != nullptr) {
        struct zul_dir_ent* next = list->next;
        if (known(name_of(list))) {
            free(list);
        } else {
            tail->next = list;
            tail = list;
        }
        list = next;
    }
    // The last kept node may still point to a freed one, so the list is ended here. When nothing
    // was kept, this makes the result null.
    tail->next = nullptr;
    free(sorted);
    return head.next;
}

// The new state is not yet in the shared list; the caller adds it with zul_push_dir. The zeroed
// memory gives it no entries and a null cursor, and a failed path lookup only leaves the path
// empty.
extern "C" struct zul_dir_state* zul_init_dir(int fd)
{
    struct zul_dir_state* state = static_cast<struct zul_dir_state*>(calloc(1, sizeof *state));
    if (state == nullptr) {
        return nullptr;
    }
    state->fd = fd;
    zul_get_fd_name(fd, state->path, sizeof state->path);
    return state;
}

extern "C" struct zul_dir_state* zul_get_cur_dir(int fd)
{
    for (struct zul_dir_state* s = g_zul_search_dir; s != nullptr; s = s->next) {
        if (s->fd == fd) {
            return s;
        }
    }
    return nullptr;
}

extern "C" struct zul_dir_ent* zul_get_next_ent(struct zul_dir_state* state)
{
    return state->cursor != nullptr ? state->cursor->next : state->head;
}

// The nodes now belong to the state and are linked in, not copied, so the caller must not free
// them. A null list changes nothing.
extern "C" void zul_concat_list(struct zul_dir_state* state, struct zul_dir_ent* list)
{
    if (state->head == nullptr) {
        state->head = list;
        return;
    }
    struct zul_dir_ent* last = state->head;
    while (last->next != nullptr) {
        last = last->next;
    }
    last->next = list;
}

// Walks by the address of each link, so removing the head needs no special case. With A gone, B
// present and C gone, A is freed, B and C stay, and C is returned although it is marked. An empty
// state gives null.
extern "C" struct zul_dir_ent* zul_remove_deleted_ent(struct zul_dir_state* state)
{
    struct zul_dir_ent** link = &state->head;
    struct zul_dir_ent* last = nullptr;
    while (*link != nullptr) {
        struct zul_dir_ent* e = *link;
        if (e->gone && e->next != nullptr) {
            *link = e->next;
            // A cursor on the freed node would dangle. Once it is null, zul_get_next_ent starts at
            // the head again.
            if (state->cursor == e) {
                state->cursor = nullptr;
            }
            free(e);
            continue;
        }
        last = e;
        link = &e->next;
    }
    return last;
}

extern "C" void zul_free_ent(struct zul_dir_ent* list)
{
    while (list != nullptr) {
        struct zul_dir_ent* next = list->next;
        free(list);
        list = next;
    }
}

// Only unlinks: freeing the state and its entries is left to the caller, which can do so after
// releasing the mutex. A state that is not in the list is ignored.
extern "C" void zul_remove_dir(struct zul_dir_state* state)
{
    for (struct zul_dir_state** link = &g_zul_search_dir; *link != nullptr; link = &(*link)->next) {
        if (*link == state) {
            *link = state->next;
            state->next = nullptr;
            return;
        }
    }
}

extern "C" void zul_get_fd_name(int fd, char* path, size_t size)
{
    path[0] = '\0';
    char link[64];
    int n = sprintf_s(link, sizeof link, "/proc/self/fd/%d", fd);
    if (n < 0) {
        zul_log("sprintf_s failed, err = %d, function %s line %d\n", n, "zul_get_fd_name", __LINE__);
        return;
    }
    // readlink adds no terminator, so one byte is kept back for it and size must be at least 1. A
    // longer target is cut without a message.
    ssize_t length = readlink(link, path, size - 1);
    if (length < 0) {
        zul_log("readlink failed,err = %s, function %s line %d\n", strerror(errno), "zul_get_fd_name", __LINE__);
        path[0] = '\0';
        return;
    }
    path[length] = '\0';
}

void zul_lock_dirs() { pthread_mutex_lock(&g_zul_mutex_r); }
void zul_unlock_dirs() { pthread_mutex_unlock(&g_zul_mutex_r); }

// The caller must hold the mutex across both the search for an existing state and this push, or
// two threads could add the same descriptor twice.
void zul_push_dir(struct zul_dir_state* state)
{
    state->next = g_zul_search_dir;
    g_zul_search_dir = state;
}

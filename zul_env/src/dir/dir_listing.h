/*
 * The sorted listing of one open directory stream, kept per descriptor from
 * the first readdir of a listed program until closedir.
 *
 * A state holds the entries read so far in the order they are handed out:
 * the first reading sorted by name, each later reading's new names sorted
 * and appended. The cursor is the entry handed out last. Entries found gone
 * are marked and dropped at the next rereading (the last entry always stays,
 * as the cursor's anchor).
 *
 * The list of states is guarded by one mutex (find, push, unlink); the
 * entries of one state are only touched by the thread reading that stream.
 */
#ifndef ZUL_DIR_DIR_LISTING_H
#define ZUL_DIR_DIR_LISTING_H

#include <dirent.h>
#include <stddef.h>
#include <stdint.h>

struct zul_dir_ent {
    struct zul_dir_ent* next;
    uint32_t gone;        /* 1: found missing */
    struct dirent64 ent;  /* the entry as the real function returned it */
};

struct zul_dir_state {
    int fd;
    char path[4096];               /* from /proc/self/fd, for messages */
    struct zul_dir_ent* cursor;    /* handed out last, or null */
    struct zul_dir_ent* head;
    struct zul_dir_state* next;
};

/* The readdir and readdir64 records are one layout on the platforms this
 * library supports; the listing stores dirent64 and hands out either. */
static_assert(sizeof(struct dirent) == sizeof(struct dirent64), "dirent layouts differ");
static_assert(offsetof(struct dirent, d_name) == offsetof(struct dirent64, d_name), "dirent layouts differ");

/* A new entry node holding a copy of a real entry, or null without memory. */
struct zul_dir_ent* zul_new_ent(const void* real_entry);

/* Sorts a list by entry name (strcmp order); stable merge sort. */
struct zul_dir_ent* zul_sort_ents(struct zul_dir_ent* list);

/* Removes from list every entry whose name the state already holds. */
struct zul_dir_ent* zul_drop_known_ents(const struct zul_dir_state* state, struct zul_dir_ent* list);

extern "C" {
struct zul_dir_state* zul_init_dir(int fd);
/* The state of a descriptor; the caller holds the mutex. */
struct zul_dir_state* zul_get_cur_dir(int fd);
/* The entry after the cursor, or the head when the cursor is null. */
struct zul_dir_ent* zul_get_next_ent(struct zul_dir_state* state);
/* Appends list to the state's entries. */
void zul_concat_list(struct zul_dir_state* state, struct zul_dir_ent* list);
/* Unlinks and frees the gone entries but the last; returns the last entry. */
struct zul_dir_ent* zul_remove_deleted_ent(struct zul_dir_state* state);
void zul_free_ent(struct zul_dir_ent* list);
/* Unlinks a state from the list (the caller holds the mutex). */
void zul_remove_dir(struct zul_dir_state* state);
/* Reads the link /proc/self/fd/<fd> into path (empty when it fails). */
void zul_get_fd_name(int fd, char* path, size_t size);
}

/* The mutex of the state list and the push of a new state. */
void zul_lock_dirs();
void zul_unlock_dirs();
void zul_push_dir(struct zul_dir_state* state);

#endif

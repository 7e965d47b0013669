/*
 * Random values and the record and replay file.
 *
 * For a program of ZUL_REPLAYLIST the state below exists from load to exit:
 * in record mode (no record file yet) every real random value drawn through
 * rand, random, getrandom or a read of /dev/random or /dev/urandom is
 * appended to its section; at exit the sections are written to the record
 * file. In replay mode (the file exists) each draw takes the next recorded
 * block of its section instead.
 *
 * Record file: for each of the five sections in order, a 32-bit count, then
 * per block a 32-bit length (never 0) and that many bytes; host byte order,
 * no header. Its name is "<resolved ZUL_RANDOM_RECORD_OUTPUT>/<program>"
 * when the variable names a folder, else "<resolved ...>_<program>". A
 * record that cannot be written gives one line on standard error.
 *
 * A listed program's streams on the random devices read through the same
 * road as read (fopen and its kin give it a stream whose reads do).
 *
 * Files: random_record.cpp (sections, the file format, record and replay of
 * one value), random_file.cpp (the file's name, reading and the atomic
 * write), random_derive.cpp (the derived values of ZUL_RANDOMLIST).
 */
#ifndef ZUL_RANDOM_RANDOM_H
#define ZUL_RANDOM_RANDOM_H

#include <stddef.h>
#include <stdint.h>

#include "util/zul_bytes.h"

enum ZulRandomSectionId {
    ZUL_SECTION_RAND = 1,      /* rand values, sizeof(int) each */
    ZUL_SECTION_RANDOM = 2,    /* random values, sizeof(long) each */
    ZUL_SECTION_GETRANDOM = 3, /* getrandom results */
    ZUL_SECTION_DEV_RANDOM = 4,  /* reads of /dev/random */
    ZUL_SECTION_DEV_URANDOM = 5  /* reads of /dev/urandom */
};
constexpr int kZulRandomSections = 5;

enum ZulRandomMode { ZUL_RANDOM_RECORD = 0, ZUL_RANDOM_REPLAY = 1 };

struct ZulRandomSection {
    uint32_t count = 0;
    ZulBytes blocks;     /* the blocks as they stand in the file */
    size_t cursor = 0;   /* replay: offset of the next block */
};

struct zul_random_conf {
    int32_t mode = ZUL_RANDOM_RECORD;
    ZulRandomSection sections[kZulRandomSections];
};

/* The state of a replay-list program, or null. */
extern zul_random_conf* g_random_conf;

extern "C" {
void init_zul_random_conf(void);
void write_zul_random_conf(void);
void free_random_conf(void);
/* Records or replays one value of n bytes in buf. */
void zul_random_record_repaly(void* buf, size_t n, int section);
/* Logs a drawn value: its length only, never the bytes. */
void record_message(const char* caller, size_t n);
}

/* A new state in record mode, or null without memory. */
zul_random_conf* zul_new_random_conf();

/* Loads the sections from the bytes of a record file; every length is
 * bounded by the bytes left. */
void load_random_conf(zul_random_conf* conf, const uint8_t* bytes, size_t size);

/* Writes the sections in the file format to a descriptor; false on a
 * failed or short write. */
bool write_random_conf(const zul_random_conf* conf, int fd);

/* True when no section holds a block. */
bool zul_random_conf_empty(const zul_random_conf* conf);

/* The record file's name for the configured directory and the program;
 * false when the directory does not resolve or the name does not fit. */
bool zul_random_file_name(char* name, size_t size, const char* caller);

/* Writes the file atomically: a temporary file beside it (mode 0600, never
 * through a symbolic link), renamed into place when complete. */
bool zul_write_random_file(const zul_random_conf* conf, const char* name);

/* Derived values for ZUL_RANDOMLIST: the shared rand/random/arc4random
 * seed, the random-device seed and the getrandom seed, each seeded on first
 * use from the fixed time and the program's name. */
int zul_next_shared_random();
void zul_fill_device_bytes(void* buf, size_t n);
void zul_fill_getrandom_bytes(void* buf, size_t n);

/* Puts the seeds and the state back to their initial values (tests). */
void zul_reset_random();

#endif

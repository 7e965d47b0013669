/*
 * The C interface of libzul_env, the library preloaded into every process of
 * a build: the configuration record that the load-time constructor fills from
 * the ZUL_ environment variables, reached through the exported pointer
 * g_zul_cfg, and the program-mask bits of the ZUL_ list variables.
 *
 * The record's layout is part of the interface: other code that runs in the
 * traced process reads it through g_zul_cfg. It is filled once before main
 * and afterwards only read, except for the inode counter and the trace flag.
 */
#ifndef ZUL_ENV_ZUL_ENV_H
#define ZUL_ENV_ZUL_ENV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Mask bits: one per list variable; a program named in the list has the bit. */
enum zul_kind {
    ZUL_KIND_WHITE = 0x1,          /* ZUL_WHITELIST: exempt from fixed time */
    ZUL_KIND_TIME = 0x2,           /* ZUL_TIMELIST: time */
    ZUL_KIND_CGT = 0x4,            /* ZUL_CGTLIST: clock_gettime family */
    ZUL_KIND_FILE_TIME = 0x8,      /* ZUL_FILE_TIME_LIST: stat time stamps */
    ZUL_KIND_GTD = 0x10,           /* ZUL_GTDLIST: gettimeofday */
    ZUL_KIND_TIMES = 0x20,         /* ZUL_PRO_TIMES_LIST: times */
    ZUL_KIND_DIR = 0x40,           /* ZUL_DIRLIST: sorted readdir */
    ZUL_KIND_NFTW = 0x80,          /* ZUL_NFTWLIST: sorted nftw */
    ZUL_KIND_RANDOM = 0x100,       /* ZUL_RANDOMLIST: derived random values and pids */
    ZUL_KIND_HOSTNAME = 0x200,     /* ZUL_NAMELIST: host name */
    ZUL_KIND_INODE = 0x400,        /* ZUL_INOLIST: inode numbers */
    ZUL_KIND_UID = 0x800,          /* ZUL_UIDLIST: user and group ids */
    ZUL_KIND_DEVID = 0x1000,       /* ZUL_DEVIDLIST: device ids */
    ZUL_KIND_SYSINFO = 0x2000,     /* ZUL_SYSINFOLIST: sysinfo */
    ZUL_KIND_TRACE_WHITE = 0x4000, /* ZUL_TRACE_WHITELIST: never traced */
    ZUL_KIND_DIR_ONCE = 0x8000,    /* ZUL_DIRONCELIST: no refresh at the end of a listing */
    ZUL_KIND_TRACE_BUILD = 0x10000, /* ZUL_TRACE_BUILDLIST: follow-up tools run */
    ZUL_KIND_TRACE_MAP = 0x20000,  /* ZUL_TRACE_MAP: trace as another tool */
    ZUL_KIND_DIR_SIZE = 0x40000,   /* ZUL_DIRSIZELIST: size 0 for directories */
    ZUL_KIND_REPLAY = 0x80000,     /* ZUL_REPLAYLIST: record or replay random values */
    ZUL_KIND_FILE_SIZE = 0x200000  /* ZUL_FILESIZELIST: size 0 for regular files */
};

/* Log modes of ZUL_LOG. */
enum zul_log_mode {
    ZUL_LOG_OFF = 0,
    ZUL_LOG_YES = 1,
    ZUL_LOG_BACKTRACE = 2,
    ZUL_LOG_BUILDTIME = 3
};

#define ZUL_PROG_ENTRIES 256
#define ZUL_PROG_NAME_MAX 256
#define ZUL_HOST_NAME_MAX 64
#define ZUL_PATH_MAX 4096

/* One program: its mask of list bits and its short name. */
struct zul_prog_entry {
    uint32_t mask;
    char name[ZUL_PROG_NAME_MAX];
};

/* The values of ZUL_TIMES for times(). */
struct zul_times_values {
    int64_t start;
    int64_t step;
    int64_t utime;
    int64_t stime;
    int64_t cutime;
    int64_t cstime;
};

struct zul_prog_cfg {
    int32_t prog_known;       /* 1: entry 0 is this program; 0: table mode */
    uint32_t lists_present;   /* bits of the list variables that were set and non-empty */
    int32_t log_mode;         /* enum zul_log_mode */
    int32_t trace_flag;       /* 1 when tracing is enabled for this process */
    int32_t fixed_time;       /* seconds since the epoch */
    int32_t dev_id;           /* replacement st_dev */
    int32_t rdev_id;          /* replacement st_rdev */
    uint16_t inode_counter;   /* next replacement inode number */
    int32_t uid;
    int32_t gid;
    struct zul_times_values times;
    char host_name[ZUL_HOST_NAME_MAX];
    char trace_db_path[ZUL_PATH_MAX];
    char random_record_dir[ZUL_PATH_MAX];
    void* db_handle;          /* the open SQLite connection of the trace */
    struct zul_prog_entry prog[ZUL_PROG_ENTRIES]; /* 0: this program; 1..255: table mode */
};

/* The process's configuration record. */
extern struct zul_prog_cfg* g_zul_cfg;

#ifdef __cplusplus
}
#endif

#endif /* ZUL_ENV_ZUL_ENV_H */

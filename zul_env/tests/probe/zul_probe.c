/*
 * zul_probe: a small program that the end-to-end tests run with libzul_env
 * preloaded. Each command calls one family of replaced C library functions
 * and prints what it got, one value per line, so that a test can compare the
 * lines of two runs or with expected values.
 *
 *   time | clock ID | gtod | wall | times N | pid | ids | eids
 *   hostname LEN | uname | sysinfo
 *   stat PATH... | statx PATH | fstat PATH | lstat PATH | fstatat PATH
 *   readdir DIR | readdir-steps DIR SCRIPT | readdir_r DIR | nftw DIR FLAGS [STOP]
 *   rand N | random N | mixed N | arc4random N | getrandom N | getentropy N
 *   read-dev PATH N | fread-dev PATH N | fork-getrandom N
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/time.h>
#include <sys/timeb.h>
#include <sys/times.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Two digits per byte keep leading zeros, so the text length is always twice the byte count. With
   n 0 it prints an empty line, which keeps the number of output lines fixed. */
static void print_hex(const unsigned char* bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        printf("%02x", bytes[i]);
    }
    printf("\n");
}

/* The casts give printf fixed types whatever the width of the platform's fields. Nanoseconds are
   padded to nine digits, so 5 ns reads .000000005. */
static void print_stat(const struct stat* st)
{
    printf("ino %llu dev %llu rdev %llu uid %u gid %u size %lld\n", (unsigned long long)st->st_ino,
           (unsigned long long)st->st_dev, (unsigned long long)st->st_rdev, (unsigned)st->st_uid,
           (unsigned)st->st_gid, (long long)st->st_size);
    printf("atime %lld.%09ld mtime %lld.%09ld ctime %lld.%09ld\n", (long long)st->st_atim.tv_sec,
           st->st_atim.tv_nsec, (long long)st->st_mtim.tv_sec, st->st_mtim.tv_nsec,
           (long long)st->st_ctim.tv_sec, st->st_ctim.tv_nsec);
}

/* Takes all paths in one process, so a test can compare what successive calls return. A failed
   call is reported in its line and the exit status stays 0. */
static int cmd_stat(int argc, char** argv)
{
    for (int i = 2; i < argc; ++i) {
        struct stat st;
        int r = stat(argv[i], &st);
        /* errno has a meaning only after a failure, so 0 is printed in its place on success. */
        printf("stat %d errno %d\n", r, r == 0 ? 0 : errno);
        if (r == 0) {
            print_stat(&st);
        }
    }
    return 0;
}

static int cmd_statx(const char* path)
{
    struct statx stx;
    /* Flags 0 follow symbolic links, and STATX_ALL also asks for the birth time, which struct stat
       does not have. */
    int r = statx(AT_FDCWD, path, 0, STATX_ALL, &stx);
    printf("statx %d\n", r);
    if (r == 0) {
        printf("ino %llu uid %u gid %u size %llu\n", (unsigned long long)stx.stx_ino, stx.stx_uid,
               stx.stx_gid, (unsigned long long)stx.stx_size);
        /* The nanoseconds are not padded here, unlike in print_stat: ".5" means 5 ns, not half a
           second. */
        printf("atime %lld.%u btime %lld.%u ctime %lld.%u mtime %lld.%u\n", (long long)stx.stx_atime.tv_sec,
               stx.stx_atime.tv_nsec, (long long)stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec,
               (long long)stx.stx_ctime.tv_sec, stx.stx_ctime.tv_nsec, (long long)stx.stx_mtime.tv_sec,
               stx.stx_mtime.tv_nsec);
    }
    return 0;
}

/* Does one of three calls and prints its name as the label, so the outputs differ in that word
   even when the results agree. */
static int cmd_variant_stat(const char* how, const char* path)
{
    struct stat st;
    int r = -1;
    if (strcmp(how, "fstat") == 0) {
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        /* If the open failed, fd is -1 and fstat fails as well; the line then shows -1 and st is
           never read. */
        r = fstat(fd, &st);
        close(fd);
    } else if (strcmp(how, "lstat") == 0) {
        r = lstat(path, &st);
    } else {
        /* main passes only three names, so this branch is fstatat. It follows symbolic links,
           while lstat above describes the link itself. */
        r = fstatat(AT_FDCWD, path, &st, 0);
    }
    printf("%s %d\n", how, r);
    if (r == 0) {
        print_stat(&st);
    }
    return 0;
}

/* Reads a directory; with a script, between reads: 'r' read one name,
 * 'c NAME' create a file, 'd NAME' delete it, 'w' rewind. */
static int cmd_readdir_steps(const char* dir, const char* script)
{
    DIR* d = opendir(dir);
    if (d == NULL) {
        return 2;
    }
    /* The loop has no step of its own, because each command consumes its own characters. The
       script "r c x r" reads a name, creates x in the folder and reads again from the same open
       stream. */
    for (const char* p = script; *p != '\0';) {
        char op = *p++;
        if (op == ' ') {
            continue;
        }
        if (op == 'r') {
            struct dirent* e = readdir(d);
            /* The marker keeps one output line per read, even past the end. The entry belongs to
               the stream and may be overwritten by the next read, so it is printed at once. */
            printf("%s\n", e != NULL ? e->d_name : "(end)");
        } else if (op == 'w') {
            /* The next read starts from the beginning and sees the folder as it is now. */
            rewinddir(d);
        } else if (op == 'c' || op == 'd') {
            while (*p == ' ') {
                ++p;
            }
            char name[256];
            size_t n = 0;
            /* Stops at 255 characters to leave room for the terminator. A blank ends the name, so
               names with blanks cannot be written in a script. */
            while (*p != '\0' && *p != ' ' && n < sizeof name - 1) {
                name[n++] = *p++;
            }
            name[n] = '\0';
            char path[4096];
            snprintf(path, sizeof path, "%s/%s", dir, name);
            if (op == 'c') {
                /* Without O_TRUNC or O_EXCL, a file that already exists keeps its content. */
                close(open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            } else {
                unlink(path);
            }
        }
    }
    closedir(d);
    return 0;
}

/* Prints the names unsorted, because the order in which readdir gives them is part of what a test
   can compare. "." and ".." are not filtered out. */
static int cmd_readdir(const char* dir)
{
    DIR* d = opendir(dir);
    if (d == NULL) {
        return 2;
    }
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
        printf("%s\n", e->d_name);
    }
    closedir(d);
    return 0;
}

static int cmd_readdir_r(const char* dir)
{
    DIR* d = opendir(dir);
    if (d == NULL) {
        return 2;
    }
    struct dirent buffer;
    struct dirent* result = NULL;
    for (;;) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        /* glibc marks the function as deprecated, so the warning is turned off for this call
           alone. */
        int r = readdir_r(d, &buffer, &result);
#pragma GCC diagnostic pop
        /* The end of the folder is a return of 0 with a null result, an error is a nonzero return;
           the line below prints both parts. */
        if (r != 0 || result == NULL) {
            printf("end %d %s\n", r, result == NULL ? "null" : "set");
            break;
        }
        printf("%s\n", result->d_name);
    }
    /* The caller's buffer keeps the last name it was given. */
    printf("buffer %s\n", buffer.d_name);
    closedir(d);
    return 0;
}

/* nftw passes no user data to its callback, so the limit and the count live at file scope. -1
   means no limit. */
static int g_stop_after = -1;
static int g_calls = 0;

/* base is the offset of the last name in the path: for "dir/a" it is 4, with level 1. The working
   directory is printed to show the effect of FTW_CHDIR. For FTW_NS the stat data is undefined, so
   the size is given as -1. */
static int print_node(const char* path, const struct stat* st, int type, struct FTW* ftw)
{
    char cwd[4096];
    const char* here = getcwd(cwd, sizeof cwd) != NULL ? cwd : "?";
    printf("%s type %d level %d base %d size %lld cwd %s\n", path, type, ftw->level, ftw->base,
           (long long)(type == FTW_NS ? -1 : st->st_size), here);
    ++g_calls;
    /* A nonzero result ends the walk and becomes the result of nftw. With STOP 3 the third call
       returns 1 and the last line reads "nftw 1". */
    return g_stop_after >= 0 && g_calls >= g_stop_after ? 1 : 0;
}

static int cmd_nftw(const char* dir, const char* flag_text, const char* stop)
{
    int flags = 0;
    for (const char* p = flag_text; *p != '\0'; ++p) {
        switch (*p) {
        case 'd': flags |= FTW_DEPTH; break;
        case 'c': flags |= FTW_CHDIR; break;
        case 'p': flags |= FTW_PHYS; break;
        case 'm': flags |= FTW_MOUNT; break;
        /* Other letters are ignored, so "-" can hold the place of the flags when only a STOP is
           wanted. */
        default: break;
        }
    }
    if (stop != NULL) {
        g_stop_after = atoi(stop);
    }
    /* 8 limits how many directories nftw holds open at once. */
    int r = nftw(dir, print_node, 8, flags);
    printf("nftw %d\n", r);
    return 0;
}

static int cmd_dev(const char* how, const char* path, size_t n)
{
    unsigned char buffer[4096];
    /* Keeps the read inside the buffer; larger requests are cut to 4096 bytes. */
    if (n > sizeof buffer) {
        n = sizeof buffer;
    }
    if (strcmp(how, "read-dev") == 0) {
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        ssize_t got = read(fd, buffer, n);
        close(fd);
        printf("read %zd\n", got);
        /* got is -1 when the read or the open before it failed, and must not be cast to size_t,
           where it would become a huge length. */
        print_hex(buffer, got > 0 ? (size_t)got : 0);
    } else {
        /* The "e" is the glibc mode letter for close-on-exec, matching O_CLOEXEC in the other
           branch. */
        FILE* f = fopen(path, "rbe");
        size_t got = f != NULL ? fread(buffer, 1, n, f) : 0;
        if (f != NULL) {
            fclose(f);
        }
        printf("fread %zu\n", got);
        print_hex(buffer, got);
    }
    return 0;
}

/* Every read of the wall clock, one line each: its name, the seconds and
 * the part of a second it gave. */
static int cmd_wall(void)
{
    time_t t = time(NULL);
    printf("time %lld\n", (long long)t);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    /* The time values start at zero, so a call that stored nothing would show as zero seconds. */
    struct timeb tb = {0, 0, 0, 0};
    ftime(&tb);
#pragma GCC diagnostic pop
    printf("ftime %lld.%03u\n", (long long)tb.time, (unsigned)tb.millitm);
    struct timespec ts = {0, 0};
    /* timespec_get returns the base it was given on success and 0 on failure, so the printed base
       doubles as its status. */
    int base = timespec_get(&ts, TIME_UTC);
    printf("timespec_get %lld.%09ld base %d\n", (long long)ts.tv_sec, ts.tv_nsec, base);
    /* The coarse clock gives the time of the last kernel tick, so even without any replacement it
       can lag slightly behind the first one. */
    const struct {
        const char* name;
        clockid_t id;
    } clocks[] = {{"clock_realtime", CLOCK_REALTIME}, {"clock_realtime_coarse", CLOCK_REALTIME_COARSE}};
    for (size_t i = 0; i < sizeof clocks / sizeof clocks[0]; ++i) {
        struct timespec c = {0, 0};
        clock_gettime(clocks[i].id, &c);
        printf("%s %lld.%09ld\n", clocks[i].name, (long long)c.tv_sec, c.tv_nsec);
    }
    struct timeval tv = {0, 0};
    gettimeofday(&tv, NULL);
    printf("gettimeofday %lld.%06ld\n", (long long)tv.tv_sec, (long)tv.tv_usec);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        return 2;
    }
    const char* cmd = argv[1];
    /* Missing arguments become empty strings, so the helpers never get a null path and atol gives
       0. */
    const char* a = argc > 2 ? argv[2] : "";
    const char* b = argc > 3 ? argv[3] : "";
    long n = atol(a);
    if (strcmp(cmd, "time") == 0) {
        time_t t = 0;
        /* Prints both the returned and the stored value, as a replacement has to set them alike. */
        time_t r = time(&t);
        printf("%lld %lld\n", (long long)r, (long long)t);
    } else if (strcmp(cmd, "clock") == 0) {
        struct timespec ts = {0, 0};
        int r = clock_gettime((clockid_t)n, &ts);
        printf("%d %lld %ld\n", r, (long long)ts.tv_sec, ts.tv_nsec);
    } else if (strcmp(cmd, "gtod") == 0) {
        struct timeval tv = {0, 0};
        /* Starts at -1 so that the output shows whether the call wrote the time zone: left alone,
           it prints "tz -1 -1". */
        struct timezone tz = {-1, -1};
        int r = gettimeofday(&tv, &tz);
        printf("%d %lld %ld tz %d %d\n", r, (long long)tv.tv_sec, (long)tv.tv_usec, tz.tz_minuteswest,
               tz.tz_dsttime);
    } else if (strcmp(cmd, "wall") == 0) {
        return cmd_wall();
    } else if (strcmp(cmd, "times") == 0) {
        /* The calls repeat within one process, so a test can see how the values move from one call
           to the next. */
        for (long i = 0; i < n; ++i) {
            struct tms t;
            clock_t r = times(&t);
            printf("%ld %ld %ld %ld %ld\n", (long)r, (long)t.tms_utime, (long)t.tms_stime, (long)t.tms_cutime,
                   (long)t.tms_cstime);
        }
    } else if (strcmp(cmd, "pid") == 0) {
        printf("%d %d\n", (int)getpid(), (int)getppid());
    } else if (strcmp(cmd, "ids") == 0) {
        printf("%u %u\n", (unsigned)getuid(), (unsigned)getgid());
    } else if (strcmp(cmd, "eids") == 0) {
        printf("%u %u\n", (unsigned)geteuid(), (unsigned)getegid());
    } else if (strcmp(cmd, "hostname") == 0) {
        char name[256];
        /* The filler makes bytes the call did not write visible: a name cut off without a
           terminator is followed by x characters. */
        memset(name, 'x', sizeof name);
        /* A length outside 1 to 256 falls back to the whole buffer, so a length of 0 cannot be
           requested. */
        size_t len = n > 0 && (size_t)n <= sizeof name ? (size_t)n : sizeof name;
        int r = gethostname(name, len);
        /* Ends the string inside the buffer even when the call left no terminator. */
        name[sizeof name - 1] = '\0';
        printf("%d %s\n", r, r == 0 ? name : "-");
    } else if (strcmp(cmd, "uname") == 0) {
        struct utsname u;
        int r = uname(&u);
        printf("%d %s\n", r, u.nodename);
    } else if (strcmp(cmd, "sysinfo") == 0) {
        struct sysinfo si;
        memset(&si, 0, sizeof si);
        int r = sysinfo(&si);
        printf("%d uptime %ld loads %lu %lu %lu totalram %lu freeram %lu sharedram %lu bufferram %lu procs %u mem_unit %u\n",
               r, si.uptime, si.loads[0], si.loads[1], si.loads[2], si.totalram, si.freeram, si.sharedram,
               si.bufferram, (unsigned)si.procs, si.mem_unit);
    } else if (strcmp(cmd, "stat") == 0) {
        return cmd_stat(argc, argv);
    } else if (strcmp(cmd, "statx") == 0) {
        return cmd_statx(a);
    } else if (strcmp(cmd, "fstat") == 0 || strcmp(cmd, "lstat") == 0 || strcmp(cmd, "fstatat") == 0) {
        return cmd_variant_stat(cmd, a);
    } else if (strcmp(cmd, "readdir") == 0) {
        return cmd_readdir(a);
    } else if (strcmp(cmd, "readdir-steps") == 0) {
        return cmd_readdir_steps(a, b);
    } else if (strcmp(cmd, "readdir_r") == 0) {
        return cmd_readdir_r(a);
    } else if (strcmp(cmd, "nftw") == 0) {
        return cmd_nftw(a, b, argc > 4 ? argv[4] : NULL);
    } else if (strcmp(cmd, "rand") == 0 || strcmp(cmd, "random") == 0 || strcmp(cmd, "mixed") == 0) {
        for (long i = 0; i < n; ++i) {
            /* mixed alternates, starting with rand for i = 0 and random for i = 1. In glibc both
               draw from the same state, so one sequence runs through the two functions. */
            int use_rand = strcmp(cmd, "rand") == 0 || (strcmp(cmd, "mixed") == 0 && i % 2 == 0);
            printf("%ld\n", use_rand ? (long)rand() : random());
        }
    } else if (strcmp(cmd, "arc4random") == 0) {
        for (long i = 0; i < n; ++i) {
            printf("%u\n", arc4random());
        }
    } else if (strcmp(cmd, "getrandom") == 0 || strcmp(cmd, "fork-getrandom") == 0) {
        unsigned char buffer[256];
        size_t len = n > 0 && (size_t)n <= sizeof buffer ? (size_t)n : sizeof buffer;
        if (strcmp(cmd, "fork-getrandom") == 0) {
            pid_t child = fork();
            if (child == 0) {
                /* The child draws bytes into its own copy of the buffer and prints nothing. _exit
                   skips the flush of stdio buffers, so no output of the parent can appear twice. */
                getrandom(buffer, len, 0);
                _exit(0);
            }
            /* The child's draw is finished before the parent makes its own, so a test can tell
               whether it changed the parent's bytes. */
            waitpid(child, NULL, 0);
        }
        ssize_t r = getrandom(buffer, len, 0);
        printf("getrandom %zd\n", r);
        print_hex(buffer, r > 0 ? (size_t)r : 0);
    } else if (strcmp(cmd, "getentropy") == 0) {
        /* Larger than the 256 bytes getentropy accepts, so a request such as 257 reaches the call
           and its failure can be observed. */
        unsigned char buffer[512];
        size_t len = n > 0 && (size_t)n <= sizeof buffer ? (size_t)n : sizeof buffer;
        int r = getentropy(buffer, len);
        printf("getentropy %d\n", r);
        /* After a failure the buffer holds nothing to show, so only an empty line is printed. */
        print_hex(buffer, r == 0 ? len : 0);
    } else if (strcmp(cmd, "read-dev") == 0 || strcmp(cmd, "fread-dev") == 0) {
        /* A negative count turns into a huge size_t here, which cmd_dev cuts to its buffer size. */
        return cmd_dev(cmd, a, (size_t)atol(b));
    } else {
        /* An unknown command gives the same status as a missing one or a folder that cannot be
           opened, and prints nothing. */
        return 2;
    }
    return 0;
}

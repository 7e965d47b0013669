/*
 * zul_call_timer CALL N: times N calls of one replaced C library function
 * (clock_gettime, stat or read) and prints the nanoseconds per call. The
 * benchmark script runs it with and without libzul_env preloaded.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static double now_ns(void)
{
    struct timespec ts;
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &ts); /* never the replaced function */
    return (double)ts.tv_sec * 1e9 + (double)ts.tv_nsec;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: zul_call_timer clock_gettime|stat|read N\n");
        return 2;
    }
    const char* call = argv[1];
    long n = atol(argv[2]);
    volatile long sink = 0;
    double start = now_ns();
    if (strcmp(call, "clock_gettime") == 0) {
        struct timespec ts;
        for (long i = 0; i < n; ++i) {
            clock_gettime(CLOCK_REALTIME, &ts);
            sink += ts.tv_nsec;
        }
    } else if (strcmp(call, "stat") == 0) {
        struct stat st;
        for (long i = 0; i < n; ++i) {
            stat("/etc/passwd", &st);
            sink += (long)st.st_ino;
        }
    } else if (strcmp(call, "read") == 0) {
        int fd = open("/dev/zero", O_RDONLY | O_CLOEXEC);
        char buffer[64];
        for (long i = 0; i < n; ++i) {
            sink += read(fd, buffer, sizeof buffer);
        }
        close(fd);
    } else {
        return 2;
    }
    double elapsed = now_ns() - start;
    printf("%.1f\n", elapsed / (double)n);
    return sink == -1;
}

/*
 * Preloaded into one benchmarked process (LD_PRELOAD): at exit it appends
 * the process's own peak resident set (VmHWM, KiB) to the file named by
 * PEAK_RSS_PROBE_OUT. It takes itself out of the environment at start, so
 * the process's children (the shell commands and compilers it runs) neither
 * load it nor count: GNU time's figure is the largest of the whole tree.
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char outPath[4096];

__attribute__((constructor)) static void ProbeStart(void)
{
    const char* out = getenv("PEAK_RSS_PROBE_OUT");
    if (out != NULL && strlen(out) < sizeof outPath) {
        strcpy(outPath, out);
    }
    unsetenv("LD_PRELOAD");
    unsetenv("PEAK_RSS_PROBE_OUT");
}

__attribute__((destructor)) static void ProbeEnd(void)
{
    if (outPath[0] == '\0') {
        return;
    }
    FILE* status = fopen("/proc/self/status", "r");
    if (status == NULL) {
        return;
    }
    char line[256];
    long peak = -1;
    while (fgets(line, sizeof line, status) != NULL) {
        if (strncmp(line, "VmHWM:", 6) == 0) {
            peak = strtol(line + 6, NULL, 10);
        }
    }
    fclose(status);
    FILE* out = fopen(outPath, "a");
    if (out != NULL) {
        fprintf(out, "%ld\n", peak);
        fclose(out);
    }
}

/*
 * zul_start_probe: a stand-in linker for the tests of the start and end of
 * a traced process. The tests run it through a link named "ld", so that the
 * library traces it with the linker's row; it reports what its constructor
 * and its main received and writes the files its options name:
 *
 *   ld [-o FILE] [-Map FILE | -Map=FILE] [INPUT...]
 *
 * On standard output: "init ARGC null|set" from the constructor (which the
 * C library calls with the program's arguments), "main ARGC null|set", then
 * one "arg I TEXT" line per argument. The -o file gets the text of
 * PROBE_CONTENT (default "probe output"); the map file gets "map of probe"
 * through a stream that is left for the end of the process to flush.
 *
 * PROBE_END says how it ends, with the status of PROBE_STATUS (default 0):
 * "exit" (the default), "return" (from main), "_exit", or "fork": the
 * output is written, a
 * forked child leaves at once through _exit, and after it the parent writes
 * the output again with PROBE_CONTENT2 and leaves through _exit.
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static int g_init_argc = -1;
static int g_init_null = 0;

static void probe_init(int argc, char** argv, char** envp)
{
    (void)envp;
    g_init_argc = argc;
    g_init_null = argv[argc] == NULL;
}

__attribute__((section(".init_array"), used)) static void (*probe_init_entry)(int, char**, char**) = probe_init;

static const char* env_or(const char* name, const char* fallback)
{
    const char* value = getenv(name);
    return value != NULL ? value : fallback;
}

static int write_text(const char* path, const char* text)
{
    FILE* f = fopen(path, "w");
    if (f == NULL) {
        return -1;
    }
    fputs(text, f);
    fputs("\n", f);
    // PROBE_BUFFERED: the text stays in the stream's buffer for the end of
    // the process to write, as tools that never close their output do.
    return getenv("PROBE_BUFFERED") != NULL ? 0 : fclose(f);
}

int main(int argc, char** argv)
{
    const char* output = NULL;
    const char* map = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            output = argv[i + 1];
        } else if (strcmp(argv[i], "-Map") == 0 && i + 1 < argc) {
            map = argv[i + 1];
        } else if (strncmp(argv[i], "-Map=", 5) == 0) {
            map = argv[i] + 5;
        }
    }
    printf("init %d %s\n", g_init_argc, g_init_null ? "null" : "set");
    printf("main %d %s\n", argc, argv[argc] == NULL ? "null" : "set");
    for (int i = 0; i < argc; ++i) {
        printf("arg %d %s\n", i, argv[i]);
    }
    fflush(stdout);
    if (output != NULL && write_text(output, env_or("PROBE_CONTENT", "probe output")) != 0) {
        return 90;
    }
    if (map != NULL) {
        FILE* f = fopen(map, "w");  // flushed at the end of the process
        if (f == NULL) {
            return 91;
        }
        fputs("map of probe\n", f);
    }
    const int status = atoi(env_or("PROBE_STATUS", "0"));
    const char* end = env_or("PROBE_END", "exit");
    if (strcmp(end, "fork") == 0) {
        pid_t child = fork();
        if (child == 0) {
            _exit(0);
        }
        waitpid(child, NULL, 0);
        if (output != NULL) {
            write_text(output, env_or("PROBE_CONTENT2", "second output"));
        }
        _exit(status);
    }
    if (strcmp(end, "_exit") == 0) {
        _exit(status);
    }
    if (strcmp(end, "return") == 0) {
        return status;
    }
    exit(status);
}

/*
 * A stand-in for the build tools that are not on this machine (the ARM
 * and IAR tool chains, the kernel's boot image builder, sortextable,
 * recordmcount, pesign). The tests reach it through links named after each
 * tool; it writes the files that its output options name, so the trace
 * finds them at exit:
 *  - "-o X", "--output X", "--output=X", "--feedback=X", "--out=X" create X
 *    (for iccarm, "-o FOLDER" creates FOLDER/<first C source>.o);
 *  - "-f FILE" (IAR command files) is read for the same options;
 *  - build (the boot image builder) creates its last argument;
 *  - sortextable and recordmcount append a line to every file argument.
 * Each output is binary data (as an object is) holding the tool's name and
 * its arguments, so two commands never write the same bytes.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static const char* g_tool;
static char g_signature[8192];

static void write_output(const char* path)
{
    FILE* file = fopen(path, "w");
    if (file == NULL) {
        fprintf(stderr, "%s: cannot write %s\n", g_tool, path);
        exit(1);
    }
    fputs("\177ELF", file);
    fputc('\0', file);
    fprintf(file, "%s\n", g_signature);
    fclose(file);
}

static void append_line(const char* path)
{
    FILE* file = fopen(path, "a");
    if (file != NULL) {
        fprintf(file, "rewritten by %s\n", g_tool);
        fclose(file);
    }
}

static int is_folder(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

/* The outputs named in a list of words. */
static void write_named_outputs(int count, char** words)
{
    const char* first_c = NULL;
    for (int i = 0; i < count; ++i) {
        size_t length = strlen(words[i]);
        if (first_c == NULL && length > 2 && strcmp(words[i] + length - 2, ".c") == 0) {
            first_c = words[i];
        }
    }
    for (int i = 0; i < count; ++i) {
        const char* w = words[i];
        if ((strcmp(w, "-o") == 0 || strcmp(w, "--output") == 0) && i + 1 < count) {
            const char* out = words[++i];
            if (strcmp(g_tool, "iccarm") == 0 && is_folder(out) && first_c != NULL) {
                char path[4096];
                const char* base = strrchr(first_c, '/') != NULL ? strrchr(first_c, '/') + 1 : first_c;
                snprintf(path, sizeof path, "%s/%.*s.o", out, (int)(strlen(base) - 2), base);
                write_output(path);
            } else {
                write_output(out);
            }
        } else if (strncmp(w, "--output=", 9) == 0) {
            write_output(w + 9);
        } else if (strncmp(w, "--feedback=", 11) == 0) {
            write_output(w + 11);
        } else if (strncmp(w, "--out=", 6) == 0) {
            write_output(w + 6);
        }
    }
}

/* The words of an IAR command file (blank-separated, quotes dropped). */
static void read_command_file(const char* path)
{
    static char text[65536];
    char* words[1024];
    int count = 0;
    FILE* file = fopen(path, "r");
    if (file == NULL) {
        return;
    }
    size_t length = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[length] = '\0';
    char* start = strncmp(text, "\xEF\xBB\xBF", 3) == 0 ? text + 3 : text;
    for (char* word = strtok(start, " \t\r\n\""); word != NULL && count < 1024; word = strtok(NULL, " \t\r\n\"")) {
        words[count++] = word;
    }
    write_named_outputs(count, words);
}

int main(int argc, char** argv)
{
    g_tool = strrchr(argv[0], '/') != NULL ? strrchr(argv[0], '/') + 1 : argv[0];
    size_t used = (size_t)snprintf(g_signature, sizeof g_signature, "%s", g_tool);
    for (int i = 1; i < argc && used < sizeof g_signature; ++i) {
        used += (size_t)snprintf(g_signature + used, sizeof g_signature - used, " %s", argv[i]);
    }
    if (strcmp(g_tool, "build") == 0) {
        if (argc > 1) {
            write_output(argv[argc - 1]);
        }
        return 0;
    }
    if (strcmp(g_tool, "sortextable") == 0 || strcmp(g_tool, "recordmcount") == 0) {
        for (int i = 1; i < argc; ++i) {
            if (argv[i][0] != '-') {
                append_line(argv[i]);
            }
        }
        return 0;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (strcmp(argv[i], "-f") == 0) {
            read_command_file(argv[i + 1]);
        }
    }
    write_named_outputs(argc - 1, argv + 1);
    return 0;
}

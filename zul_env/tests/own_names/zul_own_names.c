/*
 * zul_own_names: a program whose own library (zul_own_names_lib.c) defines
 * names that libzul_env also defines inside itself. It calls or reads each
 * one and prints "<name> <value>", one per line: 4242 wherever its own
 * definition was reached, with the library preloaded or not.
 */
#include <stdio.h>
#include <string.h>

#include "own_names.h"

int main(void)
{
    char buffer[16] = "";
    printf("memcpy_s %d\n", memcpy_s(buffer, sizeof buffer, "ab", 2));
    printf("memmove_s %d\n", memmove_s(buffer, sizeof buffer, "ab", 2));
    printf("memset_s %d\n", memset_s(buffer, sizeof buffer, 0, 4));
    printf("strcpy_s %d\n", strcpy_s(buffer, sizeof buffer, "ab"));
    sprintf_s(buffer, sizeof buffer, "%d", 2);
    printf("sprintf_s %s\n", buffer);
    int number = 0;
    printf("sscanf_s %d\n", sscanf_s(" 7", "%d", &number));
    char text[] = "7";
    FILE* stream = fmemopen(text, 1, "r");
    printf("fscanf_s %d\n", stream != NULL ? fscanf_s(stream, "%d", &number) : -1);
    if (stream != NULL) {
        fclose(stream);
    }
    memset(buffer, 0, sizeof buffer);
    __wrap_memcpy(buffer, "2", 2);
    printf("__wrap_memcpy %s\n", buffer);
    const char* name = NULL;
    long value = 0;
    for (int i = 0; (value = zul_own_data(i, &name)) != -1; ++i) {
        printf("%s %ld\n", name, value);
    }
    return 0;
}

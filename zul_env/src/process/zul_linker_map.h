/*
 * The linker map files that ZUL_LD_MAP_PATH asks for: one "<id>.map" per
 * traced link in that folder, named by the command's id.
 *
 * A link without a map option of its own gets "-Map=<folder>/<id>.map" as
 * its last argument, so the linker writes the map there itself; a link
 * that names its own map gets a copy of it at exit. The folder is shared by
 * the whole build: the copy is written under a private temporary name in
 * the folder and renamed into place, so it never follows a planted link
 * and a reader never sees half a map.
 */
#ifndef ZUL_PROCESS_LINKER_MAP_H
#define ZUL_PROCESS_LINKER_MAP_H

#include <stdint.h>

/* A new argument vector: argv's argc arguments, "-Map=<folder>/<id>.map"
 * and the null end mark. It lives as long as the process (the program runs
 * with it) and is never freed. Null when the folder cannot be written (the
 * linker would fail on the option) or without memory. */
char** zul_add_ld_map_argument(int argc, char* const* argv, const char* folder, int32_t id);

/* Copies the command's own map file to "<folder>/<id>.map" in blocks of
 * 4096 bytes: 0, or -1 (nothing is left behind then). */
int zul_copy_ld_map(const char* user_map, const char* folder, int32_t id);

#endif

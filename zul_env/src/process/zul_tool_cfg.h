/*
 * Two programs whose fixed values depend on what they are asked to do:
 *  - tar extracting an archive gets no fixed value at all, so the files it
 *    unpacks keep the times, owners and order the archive gives them;
 *  - hostname gets the fixed host name only when it prints the name (-s,
 *    -A, -f), never when it prints addresses (-a, -i, -I) or sets the name.
 * The start hook adjusts entry 0's mask for them before anything else.
 */
#ifndef ZUL_PROCESS_TOOL_CFG_H
#define ZUL_PROCESS_TOOL_CFG_H

#include <stdint.h>

extern "C" {
/* Adjusts entry 0's mask when the short name is "tar" or "hostname". */
void modify_build_tool_cfg(int argc, char** argv);

/* 1 when a tar command line extracts: the first argument does not start
 * with '-' and holds 'x', some argument is "--extract" or "--get", or some
 * argument starting with a single '-' holds 'x'; else 0. */
int zul_parse_tar_command(int argc, char** argv);

/* The hostname mask: only bit 0x200 is kept; when it was set, it is cleared
 * and the options decide in order by their last character ('s', 'A', 'f'
 * set it again, 'a', 'i', 'I' clear it, 'F' skips the next argument). */
uint32_t zul_parse_hostname_command(int argc, char** argv, uint32_t mask);
}

#endif

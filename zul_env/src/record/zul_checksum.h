/*
 * SHA-256 checksums of the files a command reads and writes, computed by
 * sha256sum (started directly, the path one argument after "--", names
 * ended by NUL so that no name is escaped in the output).
 */
#ifndef ZUL_RECORD_CHECKSUM_H
#define ZUL_RECORD_CHECKSUM_H

#include <stddef.h>

extern "C" {
/* The checksum of the regular file path as 64 lowercase hexadecimal
 * characters and a terminator in buffer (at least 65 bytes): 0, or -1 when
 * the file is not a readable regular file or sha256sum fails. */
int zul_get_sha256sum(const char* path, char* buffer, size_t size);
}

#endif

/* Whole-file reads for the deciphering library and the seal command: a
 * regular file read at once (never through a descriptor another program
 * inherits), and the 32-byte key file. */
#ifndef UNSEAL_FILE_BYTES_H
#define UNSEAL_FILE_BYTES_H

#include <stddef.h>

enum { UNSEAL_KEY_SIZE = 32 };

/* Reads the regular file `path` of at most `max` bytes into a new block
 * (one NUL byte more than its size, for texts). 0 on success, -1 otherwise. */
int unseal_read_file(const char* path, size_t max, unsigned char** data, size_t* size);

/* Reads a key file of exactly UNSEAL_KEY_SIZE bytes. 0 on success. */
int unseal_read_key(const char* path, unsigned char key[UNSEAL_KEY_SIZE]);

#endif

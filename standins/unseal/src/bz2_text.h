/* The bzip2 layer under the cipher: a text is compressed before it is
 * sealed and decompressed after it is opened. */
#ifndef UNSEAL_BZ2_TEXT_H
#define UNSEAL_BZ2_TEXT_H

#include <stddef.h>

/* The bzip2 stream of `size` bytes, in a new block. 0 on success. */
int unseal_bz2_compress(const unsigned char* in, size_t size, unsigned char** out, size_t* out_size);

/* The bytes of one complete bzip2 stream with nothing after it, at most
 * `max` of them, in a new block followed by one NUL byte. 0 on success. */
int unseal_bz2_decompress(const unsigned char* in, size_t size, size_t max, unsigned char** out, size_t* out_size);

#endif

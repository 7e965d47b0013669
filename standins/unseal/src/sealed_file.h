/* The layout of a sealed data file and its two directions.
 *
 *   magic "SWSEAL01" (8 bytes) | nonce (12 random bytes, new for every file)
 *   | AES-256-GCM cipher text of the bzip2 stream of the text | tag (16 bytes)
 *
 * The associated data is the magic followed by the initialisation-vector
 * text, so a file opens only with the key and the IV text it was sealed
 * with, and any changed, cut or appended byte makes the tag check fail. */
#ifndef UNSEAL_SEALED_FILE_H
#define UNSEAL_SEALED_FILE_H

#include "file_bytes.h"

#include <stddef.h>

enum {
    UNSEAL_MAGIC_SIZE = 8,
    UNSEAL_NONCE_SIZE = 12,
    UNSEAL_TAG_SIZE = 16,
};

/* The most a sealed file or a text may hold. */
#define UNSEAL_MAX_SIZE ((size_t)1 << 30)

/* Seals `size` bytes of text into a new block. 0 on success. */
int unseal_seal(const unsigned char key[UNSEAL_KEY_SIZE], const char* iv_text, const unsigned char* text,
                size_t size, unsigned char** sealed, size_t* sealed_size);

/* Opens a sealed block into a new NUL-terminated text. 0 on success; -1
 * for a wrong key or IV text and for a changed or truncated block. */
int unseal_open(const unsigned char key[UNSEAL_KEY_SIZE], const char* iv_text, const unsigned char* sealed,
                size_t sealed_size, unsigned char** text, size_t* size);

#endif

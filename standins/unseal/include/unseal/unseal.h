/* The C interface of the deciphering library "unseal.so", the five functions
 * that the tool's data-file reader calls. Every text is NUL-terminated UTF-8;
 * no function ever aborts or throws on bad input, each reports failure with
 * NULL.
 *
 * A sealed data file (".bz2.cipher") holds the bzip2 stream of a text,
 * enciphered with AES-256-GCM under the 32-byte key of the key file, with a
 * random nonce of its own and the initialisation-vector text bound as
 * associated data (see src/sealed_file.h for the layout). */
#ifndef UNSEAL_UNSEAL_H
#define UNSEAL_UNSEAL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library's code is hidden; only these functions are exported. */
#define UNSEAL_API __attribute__((visibility("default")))

/* The initialisation vector of the number calls, passed by value. */
typedef struct InitVector {
    const char* gcmInitVector; /* the initialisation-vector text */
    int ivLen;                 /* 12 */
} InitVector;

/* A working buffer of `size` bytes (a block of at least one byte for 0);
 * NULL for a negative size or when memory is exhausted. */
UNSEAL_API void* MallocAddr(int size);

/* The plain text of the sealed file `path`, in a block of its own that
 * FreeSpace releases; NULL when the key file, the text `iv`, `ivLen` (12)
 * or the file do not fit together: wrong key, changed or truncated file. */
UNSEAL_API void* GetDecode(const char* keyFile, const char* iv, int ivLen, const char* path, void* buffer);

/* Enciphers the pair (a, b) into `buffer` (1,024 bytes) as the text of two
 * hexadecimal words and returns `buffer`; NULL on failure. */
UNSEAL_API char* GetEncodeInt(const char* keyFile, InitVector iv, uint64_t a, uint64_t b, void* buffer);

/* Deciphers the pair given as the two numbers of GetEncodeInt's words into
 * `buffer` as two decimal numbers separated by a blank and returns `buffer`;
 * NULL on failure. */
UNSEAL_API char* GetDecodeInt(const char* keyFile, InitVector iv, uint64_t a, uint64_t b, void* buffer);

/* Releases a buffer of MallocAddr or a text of GetDecode; NULL is ignored. */
UNSEAL_API void FreeSpace(void* block);

#ifdef __cplusplus
}
#endif

#endif

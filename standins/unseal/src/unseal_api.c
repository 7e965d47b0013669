/* The five exported functions of "unseal.so" (include/unseal/unseal.h):
 * argument checks, the key file, then the sealed-file and number layers. */
#include "unseal/unseal.h"

#include "file_bytes.h"
#include "number_cipher.h"
#include "sealed_file.h"

#include <inttypes.h>
#include <openssl/crypto.h>
#include <stdio.h>
#include <stdlib.h>

/* Wraps the sealed-file and number layers in plain C calls that report failure as NULL. The
   decoding and number calls read the key file afresh each time, use the key for one operation and
   wipe it from the stack. GetDecode returns a malloc'd text to be released with FreeSpace, while
   the number calls write into the caller's buffer and return it. */
enum { IV_LENGTH = 12, NUMBER_BUFFER_SIZE = 1024 };

void* MallocAddr(int size)
{
    if (size < 0) {
        return NULL;
    }
    /* malloc(0) may return NULL, which a caller would take for failure, so a size of 0 asks for
       one byte. */
    return malloc(size > 0 ? (size_t)size : 1);
}

void FreeSpace(void* block)
{
    free(block);
}

void* GetDecode(const char* keyFile, const char* iv, int ivLen, const char* path, void* buffer)
{
    (void)buffer; /* the text is returned in a block of its own */
    /* ivLen is only compared with 12; the layers below read iv up to its NUL, whatever its length. */
    if (keyFile == NULL || iv == NULL || ivLen != IV_LENGTH || path == NULL) {
        return NULL;
    }
    unsigned char key[UNSEAL_KEY_SIZE];
    if (unseal_read_key(keyFile, key) != 0) {
        return NULL;
    }
    unsigned char* sealed = NULL;
    size_t sealed_size = 0;
    unsigned char* text = NULL;
    size_t size = 0;
    if (unseal_read_file(path, UNSEAL_MAX_SIZE, &sealed, &sealed_size) == 0) {
        if (unseal_open(key, iv, sealed, sealed_size, &text, &size) != 0) {
            text = NULL;
        }
        free(sealed);
    }
    OPENSSL_cleanse(key, sizeof key);
    return text;
}

static char* number_call(int encrypt, const char* keyFile, InitVector iv, uint64_t a, uint64_t b, void* buffer)
{
    if (keyFile == NULL || iv.gcmInitVector == NULL || iv.ivLen != IV_LENGTH || buffer == NULL) {
        return NULL;
    }
    unsigned char key[UNSEAL_KEY_SIZE];
    if (unseal_read_key(keyFile, key) != 0) {
        return NULL;
    }
    uint64_t out[2];
    int rc = unseal_number_pass(encrypt, key, iv.gcmInitVector, a, b, out);
    /* Wiping before rc is tested covers both outcomes. */
    OPENSSL_cleanse(key, sizeof key);
    if (rc != 0) {
        return NULL;
    }
    char* text = buffer;
    if (encrypt) {
        snprintf(text, NUMBER_BUFFER_SIZE, "%016" PRIx64 " %016" PRIx64, out[0], out[1]);
    } else {
        /* Two numbers of up to 20 digits, a space and the NUL need at most 42 bytes. */
        snprintf(text, NUMBER_BUFFER_SIZE, "%" PRIu64 " %" PRIu64, out[0], out[1]);
    }
    return text;
}

char* GetEncodeInt(const char* keyFile, InitVector iv, uint64_t a, uint64_t b, void* buffer)
{
    return number_call(1, keyFile, iv, a, b, buffer);
}

char* GetDecodeInt(const char* keyFile, InitVector iv, uint64_t a, uint64_t b, void* buffer)
{
    return number_call(0, keyFile, iv, a, b, buffer);
}

/* The number calls: a pair of 64-bit numbers enciphered as one AES-256
 * block under the key, whitened with a digest of the IV text. The block has
 * no room for a nonce or a tag, so the mapping is deterministic and carries
 * no integrity: every pair of words deciphers to some pair of numbers. */
#ifndef UNSEAL_NUMBER_CIPHER_H
#define UNSEAL_NUMBER_CIPHER_H

#include "file_bytes.h"

#include <stdint.h>

/* (a, b) -> enciphered (out[0], out[1]), or back with `encrypt` 0.
 * 0 on success. */
int unseal_number_pass(int encrypt, const unsigned char key[UNSEAL_KEY_SIZE], const char* iv_text, uint64_t a,
                       uint64_t b, uint64_t out[2]);

#endif

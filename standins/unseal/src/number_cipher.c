/* The number calls' single-block cipher: see number_cipher.h. */
#include "number_cipher.h"

#include <openssl/evp.h>
#include <string.h>

/* Maps a pair of 64-bit numbers to another pair with one AES-256 block, in either direction. The
   numbers are laid out big-endian in 16 bytes, and a mask hashed from the IV text is XORed in on
   the plain side: before enciphering, after deciphering. That placement is what makes the two
   directions undo each other. */
enum { BLOCK = 16 };

static void put_be64(unsigned char* at, uint64_t value)
{
    /* Filled from the last byte back: 0x0102 puts 0x02 in at[7], 0x01 in at[6] and zeros before
       them. */
    for (int i = 7; i >= 0; --i) {
        at[i] = (unsigned char)(value & 0xFF);
        value >>= 8;
    }
}

static uint64_t get_be64(const unsigned char* at)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value = (value << 8) | at[i];
    }
    return value;
}

/* The first 16 bytes of SHA-256("unseal numbers" | IV text). */
static int whitening(const char* iv_text, unsigned char mask[BLOCK])
{
    static const char kLabel[] = "unseal numbers";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    /* The label goes in without its closing NUL; hashing that too would change the mask for every
       IV text. */
    int ok = ctx != NULL && EVP_DigestInit_ex(ctx, EVP_sha256(), NULL) == 1 &&
             EVP_DigestUpdate(ctx, kLabel, sizeof kLabel - 1) == 1 &&
             EVP_DigestUpdate(ctx, iv_text, strlen(iv_text)) == 1 && EVP_DigestFinal_ex(ctx, digest, &length) == 1;
    EVP_MD_CTX_free(ctx);
    if (ok) {
        memcpy(mask, digest, BLOCK);
    }
    return ok;
}

static int one_block(int encrypt, const unsigned char* key, const unsigned char in[BLOCK], unsigned char out[BLOCK])
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int produced = 0;
    /* With padding left on, deciphering would hold the block back until a final call, and produced
       would be 0 here. */
    int ok = ctx != NULL && EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), NULL, key, NULL, encrypt) == 1 &&
             EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 && EVP_CipherUpdate(ctx, out, &produced, in, BLOCK) == 1 &&
             produced == BLOCK;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

int unseal_number_pass(int encrypt, const unsigned char key[UNSEAL_KEY_SIZE], const char* iv_text, uint64_t a,
                       uint64_t b, uint64_t out[2])
{
    unsigned char mask[BLOCK];
    unsigned char in[BLOCK];
    unsigned char result[BLOCK];
    if (!whitening(iv_text, mask)) {
        return -1;
    }
    put_be64(in, a);
    put_be64(in + 8, b);
    if (encrypt) {
        for (int i = 0; i < BLOCK; ++i) {
            in[i] ^= mask[i];
        }
    }
    if (!one_block(encrypt, key, in, result)) {
        return -1;
    }
    if (!encrypt) {
        for (int i = 0; i < BLOCK; ++i) {
            result[i] ^= mask[i];
        }
    }
    out[0] = get_be64(result);
    out[1] = get_be64(result + 8);
    return 0;
}

/* Sealing and opening data files: see sealed_file.h. */
#include "sealed_file.h"

#include "bz2_text.h"

#include <limits.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdlib.h>
#include <string.h>

/* Turns a text into a sealed block and back: compress, then encipher and authenticate with
   AES-256-GCM, and the reverse on opening. Both directions run through gcm_pass, which ties the
   magic and the IV text to the tag. The IV text is only authenticated; the nonce GCM works with is
   random and travels inside the block. Results are malloc'd and belong to the caller. */
static const unsigned char kMagic[UNSEAL_MAGIC_SIZE] = {'S', 'W', 'S', 'E', 'A', 'L', '0', '1'};

/* Feeds the associated data: the magic, then the IV text. */
static int add_associated_data(EVP_CIPHER_CTX* ctx, const char* iv_text)
{
    int ignored = 0;
    size_t iv_size = strlen(iv_text);
    /* EVP takes lengths as int, so a longer text is refused instead of being narrowed. */
    if (iv_size > INT_MAX) {
        return 0;
    }
    /* A NULL output makes EVP authenticate these bytes without enciphering them. Changing their
       order would make existing files fail to open. */
    return EVP_CipherUpdate(ctx, NULL, &ignored, kMagic, UNSEAL_MAGIC_SIZE) == 1 &&
           EVP_CipherUpdate(ctx, NULL, &ignored, (const unsigned char*)iv_text, (int)iv_size) == 1;
}

/* One GCM pass over `in` into `out` (same size). `encrypt` 1 or 0. */
static int gcm_pass(int encrypt, const unsigned char* key, const unsigned char* nonce, const char* iv_text,
                    const unsigned char* in, size_t size, unsigned char* out, unsigned char* tag)
{
    if (size > INT_MAX) {
        return 0;
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == NULL) {
        return 0;
    }
    int produced = 0;
    int tail = 0;
    /* The cipher is set first without key or nonce, because the nonce length must be known before
       the nonce is given. */
    int ok = EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), NULL, NULL, NULL, encrypt) == 1 &&
             EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, UNSEAL_NONCE_SIZE, NULL) == 1 &&
             EVP_CipherInit_ex(ctx, NULL, NULL, key, nonce, encrypt) == 1 && add_associated_data(ctx, iv_text) &&
             EVP_CipherUpdate(ctx, out, &produced, in, (int)size) == 1;
    /* Opening must supply the expected tag before the final call, whereas sealing can fetch it
       only afterwards. */
    if (ok && !encrypt) {
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, UNSEAL_TAG_SIZE, tag) == 1;
    }
    /* Opening: the tag is checked here; a mismatch fails the whole pass. */
    ok = ok && EVP_CipherFinal_ex(ctx, out + produced, &tail) == 1;
    if (ok && encrypt) {
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, UNSEAL_TAG_SIZE, tag) == 1;
    }
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

int unseal_seal(const unsigned char key[UNSEAL_KEY_SIZE], const char* iv_text, const unsigned char* text,
                size_t size, unsigned char** sealed, size_t* sealed_size)
{
    if (key == NULL || iv_text == NULL || (text == NULL && size > 0) || size > UNSEAL_MAX_SIZE) {
        return -1;
    }
    unsigned char* packed = NULL;
    size_t packed_size = 0;
    /* An empty text may arrive as NULL, which bzip2 rejects as a source, so it gets a valid
       pointer instead. */
    if (unseal_bz2_compress(text != NULL ? text : (const unsigned char*)"", size, &packed, &packed_size) != 0) {
        return -1;
    }
    /* The nonce starts at byte 8 and the body at 20; 100 packed bytes give a total of 136. */
    size_t total = UNSEAL_MAGIC_SIZE + UNSEAL_NONCE_SIZE + packed_size + UNSEAL_TAG_SIZE;
    unsigned char* block = malloc(total);
    int ok = block != NULL;
    if (ok) {
        unsigned char* nonce = block + UNSEAL_MAGIC_SIZE;
        unsigned char* body = nonce + UNSEAL_NONCE_SIZE;
        memcpy(block, kMagic, UNSEAL_MAGIC_SIZE);
        ok = RAND_bytes(nonce, UNSEAL_NONCE_SIZE) == 1 &&
             gcm_pass(1, key, nonce, iv_text, packed, packed_size, body, body + packed_size);
    }
    OPENSSL_cleanse(packed, packed_size);
    free(packed);
    if (!ok) {
        free(block);
        return -1;
    }
    *sealed = block;
    *sealed_size = total;
    return 0;
}

int unseal_open(const unsigned char key[UNSEAL_KEY_SIZE], const char* iv_text, const unsigned char* sealed,
                size_t sealed_size, unsigned char** text, size_t* size)
{
    const size_t overhead = UNSEAL_MAGIC_SIZE + UNSEAL_NONCE_SIZE + UNSEAL_TAG_SIZE;
    /* The length test comes before memcmp and before the subtraction of overhead, which would wrap
       for a shorter block. */
    if (key == NULL || iv_text == NULL || sealed == NULL || sealed_size < overhead ||
        memcmp(sealed, kMagic, UNSEAL_MAGIC_SIZE) != 0) {
        return -1;
    }
    const unsigned char* nonce = sealed + UNSEAL_MAGIC_SIZE;
    const unsigned char* body = nonce + UNSEAL_NONCE_SIZE;
    size_t body_size = sealed_size - overhead;
    unsigned char tag[UNSEAL_TAG_SIZE];
    memcpy(tag, body + body_size, UNSEAL_TAG_SIZE);
    unsigned char* packed = malloc(body_size + 1);
    if (packed == NULL) {
        return -1;
    }
    /* GCM writes packed before the tag has been checked, so the order of this && keeps unverified
       bytes away from the decompressor. */
    int ok = gcm_pass(0, key, nonce, iv_text, body, body_size, packed, tag) &&
             unseal_bz2_decompress(packed, body_size, UNSEAL_MAX_SIZE, text, size) == 0;
    OPENSSL_cleanse(packed, body_size);
    free(packed);
    return ok ? 0 : -1;
}

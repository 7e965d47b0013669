/* The bzip2 layer: see bz2_text.h. */
#include "bz2_text.h"

#include <bzlib.h>
#include <limits.h>
#include <stdlib.h>

/* Packs and unpacks whole buffers with libbz2, handing the result back in a malloc'd block that
   the caller frees. Compression is a single call into a block sized for the worst case, while
   decompression streams into a block that doubles as needed. On failure both free their block and
   leave out and out_size untouched. */
int unseal_bz2_compress(const unsigned char* in, size_t size, unsigned char** out, size_t* out_size)
{
    /* Half of UINT_MAX leaves room for the extra 1% and 601 bytes, so the capacity below cannot
       wrap. */
    if (size > UINT_MAX / 2) {
        return -1;
    }
    /* bzip2's documented bound: 1% more than the input plus 600 bytes. */
    unsigned int capacity = (unsigned int)(size + size / 100 + 601);
    unsigned char* block = malloc(capacity);
    if (block == NULL) {
        return -1;
    }
    unsigned int produced = capacity;
    int rc = BZ2_bzBuffToBuffCompress((char*)block, &produced, (char*)in, (unsigned int)size, 9, 0, 0);
    if (rc != BZ_OK) {
        free(block);
        return -1;
    }
    *out = block;
    *out_size = produced;
    return 0;
}

int unseal_bz2_decompress(const unsigned char* in, size_t size, size_t max, unsigned char** out, size_t* out_size)
{
    if (size > UINT_MAX) {
        return -1;
    }
    bz_stream stream = {0};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) {
        return -1;
    }
    size_t capacity = size * 4 + 64;
    /* The byte beyond max tells a text that is too long from one of exactly max bytes. With size
       100 and max 1000 the block starts at 464 bytes and grows to 928, then 1001. */
    if (capacity > max + 1) {
        capacity = max + 1;
    }
    unsigned char* block = malloc(capacity);
    size_t produced = 0;
    int rc = BZ_OK;
    stream.next_in = (char*)in;
    stream.avail_in = (unsigned int)size;
    while (block != NULL && rc == BZ_OK) {
        if (produced == capacity) {
            if (capacity > max) {
                break; /* more than `max` bytes */
            }
            size_t grown = capacity * 2 > max + 1 ? max + 1 : capacity * 2;
            unsigned char* bigger = realloc(block, grown);
            if (bigger == NULL) {
                break;
            }
            block = bigger;
            capacity = grown;
        }
        size_t room = capacity - produced;
        stream.next_out = (char*)block + produced;
        stream.avail_out = room > UINT_MAX ? UINT_MAX : (unsigned int)room;
        unsigned int before = stream.avail_out;
        rc = BZ2_bzDecompress(&stream);
        produced += before - stream.avail_out;
        /* Without this test a truncated stream would return BZ_OK for ever. */
        if (rc == BZ_OK && stream.avail_in == 0 && before == stream.avail_out) {
            break; /* the stream ended early */
        }
    }
    int whole = rc == BZ_STREAM_END && stream.avail_in == 0 && produced <= max;
    BZ2_bzDecompressEnd(&stream);
    if (!whole) {
        free(block);
        return -1;
    }
    /* The NUL needs a byte of its own when the text fills the block exactly. */
    if (produced == capacity) {
        unsigned char* bigger = realloc(block, capacity + 1);
        if (bigger == NULL) {
            free(block);
            return -1;
        }
        block = bigger;
    }
    block[produced] = 0;
    *out = block;
    *out_size = produced;
    return 0;
}

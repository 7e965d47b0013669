/* Whole-file reads: see file_bytes.h. */
#include "file_bytes.h"

#include <errno.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

/* Loads a regular file into a malloc'd block that the caller frees, and builds the fixed-size key
   read on top of that. The size from fstat sets both the allocation and the number of bytes read;
   a file that yields fewer is a failure. Outputs are written only on success. */
int unseal_read_file(const char* path, size_t max, unsigned char** data, size_t* size)
{
    if (path == NULL || data == NULL || size == NULL) {
        return -1;
    }
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat st;
    /* Asking the open descriptor, not the path, means the file checked is the file read. */
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (size_t)st.st_size > max) {
        close(fd);
        return -1;
    }
    size_t expected = (size_t)st.st_size;
    unsigned char* block = malloc(expected + 1);
    if (block == NULL) {
        close(fd);
        return -1;
    }
    size_t done = 0;
    while (done < expected) {
        ssize_t n = read(fd, block + done, expected - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += (size_t)n;
    }
    close(fd);
    if (done != expected) {
        free(block);
        return -1;
    }
    block[done] = 0;
    *data = block;
    *size = done;
    return 0;
}

int unseal_read_key(const char* path, unsigned char key[UNSEAL_KEY_SIZE])
{
    unsigned char* data = NULL;
    size_t size = 0;
    if (unseal_read_file(path, UNSEAL_KEY_SIZE, &data, &size) != 0) {
        return -1;
    }
    /* A longer file was already refused by the limit, so this catches the shorter ones. */
    int ok = size == UNSEAL_KEY_SIZE;
    if (ok) {
        for (size_t i = 0; i < UNSEAL_KEY_SIZE; ++i) {
            key[i] = data[i];
        }
    }
    OPENSSL_cleanse(data, size);
    free(data);
    return ok ? 0 : -1;
}

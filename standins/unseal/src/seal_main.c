/* seal: makes the sealed data files (".bz2.cipher") that "unseal.so" opens,
 * and the random key and IV files they are sealed with.
 *
 *   seal KEY_FILE IV_FILE INPUT OUTPUT
 *       seals the text of INPUT into OUTPUT (replaced whole, mode 0644);
 *       IV_FILE is read as text, trailing line feed included, as the
 *       data-file reader reads it.
 *   seal --new-key KEY_FILE IV_FILE
 *       creates whichever of the two files is missing (mode 0600): 32 random
 *       key bytes, and 24 random hexadecimal digits of IV text. Files that
 *       exist are kept, so installing again never changes the key.
 *
 * Exit status 0 on success, 1 on any failure (with a line on standard
 * error), 2 for a wrong command line. */
#define _GNU_SOURCE /* mkostemp */
#include "file_bytes.h"
#include "sealed_file.h"

#include <errno.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int fail(const char* what, const char* path)
{
    fprintf(stderr, "seal: %s: '%s'%s%s\n", what, path, errno != 0 ? ": " : "", errno != 0 ? strerror(errno) : "");
    return 1;
}

static int write_all(int fd, const unsigned char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return -1;
        }
        done += (size_t)n;
    }
    return 0;
}

/* Writes `path` whole or not at all: a temporary file beside it, renamed. */
static int replace_file(const char* path, const unsigned char* data, size_t size)
{
    size_t length = strlen(path);
    char* temp = malloc(length + 8);
    if (temp == NULL) {
        return -1;
    }
    memcpy(temp, path, length);
    memcpy(temp + length, ".XXXXXX", 8);
    int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
        free(temp);
        return -1;
    }
    int ok = write_all(fd, data, size) == 0 && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp, path) == 0;
    if (!ok) {
        int saved = errno;
        unlink(temp);
        errno = saved;
    }
    free(temp);
    return ok ? 0 : -1;
}

/* Creates `path` exclusively (never through a symbolic link) with `data`.
 * 1 created, 0 a regular file is already there, -1 failure. */
static int create_secret(const char* path, const unsigned char* data, size_t size)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        struct stat st;
        if (errno == EEXIST && lstat(path, &st) == 0 && S_ISREG(st.st_mode)) {
            return 0;
        }
        return -1;
    }
    int ok = fchmod(fd, 0600) == 0 && write_all(fd, data, size) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        int saved = errno;
        unlink(path);
        errno = saved;
    }
    return ok ? 1 : -1;
}

static int new_key(const char* key_path, const char* iv_path)
{
    unsigned char key[UNSEAL_KEY_SIZE];
    unsigned char raw[12];
    char iv[2 * sizeof raw + 1];
    if (RAND_bytes(key, sizeof key) != 1 || RAND_bytes(raw, sizeof raw) != 1) {
        errno = 0;
        return fail("no random bytes for", key_path);
    }
    for (size_t i = 0; i < sizeof raw; ++i) {
        snprintf(iv + 2 * i, 3, "%02x", raw[i]);
    }
    int key_rc = create_secret(key_path, key, sizeof key);
    OPENSSL_cleanse(key, sizeof key);
    if (key_rc < 0) {
        return fail("cannot create the key file", key_path);
    }
    if (create_secret(iv_path, (const unsigned char*)iv, strlen(iv)) < 0) {
        return fail("cannot create the IV file", iv_path);
    }
    return 0;
}

static int seal_file(const char* key_path, const char* iv_path, const char* input, const char* output)
{
    unsigned char key[UNSEAL_KEY_SIZE];
    errno = 0;
    if (unseal_read_key(key_path, key) != 0) {
        return fail("cannot read a key of 32 bytes from", key_path);
    }
    unsigned char* iv = NULL;
    size_t iv_size = 0;
    unsigned char* text = NULL;
    size_t text_size = 0;
    unsigned char* sealed = NULL;
    size_t sealed_size = 0;
    int status = 1;
    errno = 0;
    if (unseal_read_file(iv_path, 4096, &iv, &iv_size) != 0) {
        fail("cannot read the IV file", iv_path);
    } else if (strlen((const char*)iv) != iv_size) {
        errno = 0;
        fail("the IV file holds a NUL byte", iv_path);
    } else if ((errno = 0, unseal_read_file(input, UNSEAL_MAX_SIZE, &text, &text_size)) != 0) {
        fail("cannot read", input);
    } else if (unseal_seal(key, (const char*)iv, text, text_size, &sealed, &sealed_size) != 0) {
        errno = 0;
        fail("cannot seal", input);
    } else if (replace_file(output, sealed, sealed_size) != 0) {
        fail("cannot write", output);
    } else {
        status = 0;
    }
    OPENSSL_cleanse(key, sizeof key);
    free(iv);
    free(text);
    free(sealed);
    return status;
}

int main(int argc, char** argv)
{
    if (argc == 4 && strcmp(argv[1], "--new-key") == 0) {
        return new_key(argv[2], argv[3]);
    }
    if (argc == 5 && argv[1][0] != '-') {
        return seal_file(argv[1], argv[2], argv[3], argv[4]);
    }
    fprintf(stderr, "usage: seal KEY_FILE IV_FILE INPUT OUTPUT\n"
                    "       seal --new-key KEY_FILE IV_FILE\n");
    return 2;
}

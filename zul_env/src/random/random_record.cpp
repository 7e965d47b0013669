/*
 * The sections of the random state, the record file format and the record
 * or replay of one value (see zul_random.h).
 */
#include <errno.h>
#include <new>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/zul_diag.h"
#include "config/zul_config.h"
#include "random/zul_random.h"

// Keeps random draws as length-prefixed blocks in numbered sections, and either appends a new draw
// or hands back a stored one, depending on the mode in g_random_conf. Loading goes through
// RecordReader and then append_block, the function that recording uses too, so memory and file
// share one layout and writing only puts each section's count before its bytes. Replay walks each
// section with its own cursor. The state is built by placement new in malloc memory, so its
// release must run the destructor before free.
zul_random_conf* g_random_conf = nullptr;

namespace {

/* Reads the file's bytes in order; a read past the end consumes the rest. */
class RecordReader {
public:
    RecordReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    bool u32(uint32_t* value)
    {
        // The bytes left are found by subtraction, which cannot wrap because pos_ never passes
        // size_, while adding a length to pos_ could. Moving to the end on failure makes later
        // reads that need bytes fail as well.
        if (size_ - pos_ < sizeof *value) {
            pos_ = size_;
            return false;
        }
        memcpy(value, bytes_ + pos_, sizeof *value);
        pos_ += sizeof *value;
        return true;
    }

    // The result points into the reader's input and is not a copy, so it is good only as long as
    // those bytes are.
    const uint8_t* take(size_t n)
    {
        if (size_ - pos_ < n) {
            pos_ = size_;
            return nullptr;
        }
        const uint8_t* start = bytes_ + pos_;
        pos_ += n;
        return start;
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t pos_ = 0;
};

// Room for the length and the bytes is reserved first, so a refusal leaves the section as it was
// and count keeps matching the blocks held.
bool append_block(ZulRandomSection* section, const void* bytes, uint32_t n)
{
    if (!section->blocks.reserve_more(sizeof n + n)) {
        return false;
    }
    section->blocks.append_u32(n);
    section->blocks.append(bytes, n);
    ++section->count;
    return true;
}

bool write_all(int fd, const void* bytes, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // A write may take only part of the bytes, so the loop goes on from where the last one
    // stopped.
    while (n > 0) {
        ssize_t written = write(fd, p, n);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

void load_random_conf(zul_random_conf* conf, const uint8_t* bytes, size_t size)
{
    RecordReader reader(bytes, size);
    for (ZulRandomSection& section : conf->sections) {
        uint32_t count = 0;
        if (!reader.u32(&count)) {
            continue;
        }
        // The count from the file only limits the loop; section.count grows in append_block with
        // each block really stored. If a file announces 3 blocks but ends inside the third, the
        // section keeps 2, and the later sections find no bytes and stay empty.
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t length = 0;
            if (!reader.u32(&length) || length == 0) {
                break;
            }
            const uint8_t* block = reader.take(length);
            if (block == nullptr || !append_block(&section, block, length)) {
                break;
            }
        }
        section.cursor = 0;
    }
}

bool write_random_conf(const zul_random_conf* conf, int fd)
{
    for (const ZulRandomSection& section : conf->sections) {
        if (!write_all(fd, &section.count, sizeof section.count) ||
            !write_all(fd, section.blocks.data(), section.blocks.size())) {
            return false;
        }
    }
    return true;
}

bool zul_random_conf_empty(const zul_random_conf* conf)
{
    for (const ZulRandomSection& section : conf->sections) {
        if (section.count != 0) {
            return false;
        }
    }
    return true;
}

extern "C" void zul_random_record_repaly(void* buf, size_t n, int section_id)
{
    // A draw that delivered nothing has no value to keep; a block of length
    // 0 would also end the section when the file is read back.
    if (g_random_conf == nullptr || n == 0 || n > UINT32_MAX || section_id < 1 ||
        section_id > kZulRandomSections) {
        return;
    }
    ZulRandomSection* section = &g_random_conf->sections[section_id - 1];
    const pid_t pid = getpid();
    if (g_random_conf->mode == ZUL_RANDOM_REPLAY) {
        const ZulBytes& blocks = section->blocks;
        if (section->cursor >= blocks.size()) {
            zul_log("[pid:%d] process %s get replay random value fail.\n", pid, zul_short_name());
            return;
        }
        uint32_t length = 0;
        memcpy(&length, blocks.data() + section->cursor, sizeof length);
        const uint8_t* block = blocks.data() + section->cursor + sizeof length;
        // The cursor moves before the lengths are compared, so a mismatch uses up the block too.
        // With a 4-byte block at offset 0 the cursor becomes 8; a draw of 8 bytes then leaves buf
        // untouched, and the next draw starts at 8.
        section->cursor += sizeof length + length;
        if (length != n) {
            zul_log("[pid:%d] process %s get replay random value fail.\n", pid, zul_short_name());
            return;
        }
        memcpy(buf, block, n);
        zul_log("[pid:%d] process %s get replay random value\n", pid, zul_short_name());
        return;
    }
    if (append_block(section, buf, static_cast<uint32_t>(n))) {
        zul_log("[pid:%d] process %s get real random value.\n", pid, zul_short_name());
    }
}

extern "C" void record_message(const char* caller, size_t n)
{
    zul_log("%s get random: %zu bytes\n", caller, n);
}

extern "C" void free_random_conf(void)
{
    if (g_random_conf != nullptr) {
        g_random_conf->~zul_random_conf();
        free(g_random_conf);
        g_random_conf = nullptr;
    }
}

/* Creates the state (record mode, five empty sections). */
zul_random_conf* zul_new_random_conf()
{
    void* memory = malloc(sizeof(zul_random_conf));
    return memory != nullptr ? new (memory) zul_random_conf() : nullptr;
}

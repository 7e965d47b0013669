/*
 * One raw deflate stream of a file's bytes, made in pieces on as many
 * threads as the process may run on. Each piece is compressed on its own,
 * primed with the 32 KiB before it as its dictionary so that matches reach
 * back across the seams, and all but the last end with a sync flush (an
 * empty stored block, no final bit), so that the pieces laid end to end are
 * one stream, as one compressor would have written it. The CRC-32 of the
 * whole is combined from the pieces' own.
 */
#ifndef RECIPE_LOOM_BASE_PARALLEL_DEFLATE_H
#define RECIPE_LOOM_BASE_PARALLEL_DEFLATE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace recipe_loom {

struct DeflatedFile {
    // The stream, piece after piece.
    std::vector<std::vector<unsigned char>> pieces;
    std::uint64_t size = 0;        // bytes read from the file
    std::uint32_t crc = 0;         // their CRC-32
    std::uint64_t deflated = 0;    // bytes of all pieces
};

struct DeflateSettings {
    int level = 1;
    std::size_t piece_bytes = 256 * 1024;
    // 0: as many threads as the process may run on (at most 4).
    unsigned threads = 0;
};

// Deflates the first `size` bytes of the file open at `fd` (read with
// pread, the descriptor's offset untouched). Returns "" on success,
// otherwise what failed, a file that turns out shorter among it; `out`
// holds no pieces then.
std::string deflate_file(int fd, std::uint64_t size, const DeflateSettings& settings, DeflatedFile& out);

}  // namespace recipe_loom

#endif

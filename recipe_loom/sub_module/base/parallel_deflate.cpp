/*
 * The pieces are handed out in order through one counter; each worker reads
 * its piece with the dictionary before it into a buffer of its own, so the
 * memory held is a few pieces per thread besides the compressed stream.
 */
#include "base/parallel_deflate.h"

#include <sched.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace recipe_loom {

namespace {

// Deflate matches reach back at most 32 KiB, so a longer dictionary would gain nothing.
constexpr std::size_t kWindow = 32 * 1024;
constexpr unsigned kMaxThreads = 4;

// The affinity mask is asked first because it counts only the processors this process may run on.
// The fallback can report 0 for unknown, which becomes 1, so the result is at least 1.
unsigned usable_processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) {
            return static_cast<unsigned>(count);
        }
    }
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

// pread may deliver less than asked, so the loop goes on from where it stopped. End of file
// returns false without setting errno, which is how deflate_piece tells a shortened file from a
// read error.
bool read_exactly(int fd, unsigned char* into, std::size_t length, std::uint64_t offset)
{
    while (length > 0) {
        ssize_t got = ::pread(fd, into, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        into += got;
        length -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// The state shared by all workers of one file. Each index is handed to one worker, which alone
// writes that slot of the pieces and of crcs_, so those need no lock; only the error text is
// guarded by the mutex.
class PieceJob {
public:
    // The piece count is rounded up: 600 KiB in pieces of 256 KiB gives 3. An empty file still
    // gets one piece, because the stream needs a final block. crcs_ is sized from count_, so
    // count_ must stay declared before it.
    PieceJob(int fd, std::uint64_t size, const DeflateSettings& settings, DeflatedFile& out)
        : fd_(fd), size_(size), settings_(settings), out_(out),
          count_(size == 0 ? 1 : static_cast<std::size_t>((size + settings.piece_bytes - 1) / settings.piece_bytes)),
          crcs_(count_, 0)
    {
        out_.pieces.assign(count_, {});
    }

    std::size_t count() const { return count_; }

    // Takes pieces until none is left or one failed. A worker keeps one
    // compressor and its two buffers for all its pieces; the buffers are
    // left unfilled until a piece needs them.
    void work()
    {
        std::unique_ptr<unsigned char[]> input(new unsigned char[settings_.piece_bytes + kWindow]);
        std::unique_ptr<unsigned char[]> output;
        std::size_t output_bytes = 0;
        z_stream stream{};
        std::string error;
        // Negative window bits select raw deflate, without the zlib header and trailer, which
        // could not stand between joined pieces.
        if (::deflateInit2(&stream, settings_.level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            error = "cannot start the deflate compressor";
        } else {
            // The bound is worked out for a full piece, so one buffer serves every piece this
            // worker takes.
            output_bytes = ::deflateBound(&stream, static_cast<uLong>(settings_.piece_bytes)) + 16;
            output.reset(new unsigned char[output_bytes]);
        }
        while (error.empty() && !failed_.load(std::memory_order_relaxed)) {
            // The counter may run past count_, once for each worker that finds nothing left.
            // Relaxed order is enough, since the results are read only after the threads are
            // joined.
            std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
            if (index >= count_) {
                break;
            }
            error = deflate_piece(index, stream, input.get(), output.get(), output_bytes);
        }
        // The output buffer exists only if deflateInit2 succeeded, so it also tells whether there
        // is a stream to end.
        if (output) {
            ::deflateEnd(&stream);
        }
        if (!error.empty()) {
            std::lock_guard<std::mutex> hold(error_lock_);
            // The first failure stored is kept; the flag then stops the other workers before their
            // next piece.
            if (error_.empty()) {
                error_ = std::move(error);
            }
            failed_.store(true, std::memory_order_relaxed);
        }
    }

    // Reads the error and the results without the lock, so it must run after every worker has
    // ended.
    std::string finish()
    {
        if (!error_.empty()) {
            out_.pieces.clear();
            return error_;
        }
        out_.crc = 0;
        out_.deflated = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            // Combining needs the length of the part being added and depends on order, so the
            // pieces are taken from first to last.
            out_.crc = i == 0 ? crcs_[i]
                              : static_cast<std::uint32_t>(::crc32_combine(out_.crc, crcs_[i],
                                                                           static_cast<z_off_t>(piece_length(i))));
            out_.deflated += out_.pieces[i].size();
        }
        out_.size = size_;
        return "";
    }

private:
    std::uint64_t piece_start(std::size_t index) const { return static_cast<std::uint64_t>(index) * settings_.piece_bytes; }
    std::uint64_t piece_length(std::size_t index) const
    {
        // The last piece may be short: of 600 KiB in pieces of 256 KiB, piece 2 starts at 512 KiB
        // and has 88 KiB. The inner minimum keeps the unsigned subtraction from wrapping.
        return std::min<std::uint64_t>(settings_.piece_bytes, size_ - std::min(size_, piece_start(index)));
    }

    std::string deflate_piece(std::size_t index, z_stream& stream, unsigned char* input, unsigned char* output,
                              std::size_t output_bytes)
    {
        std::uint64_t start = piece_start(index);
        std::size_t length = static_cast<std::size_t>(piece_length(index));
        // The first piece has no dictionary. With pieces under 32 KiB it can span several earlier
        // ones: at 10 KiB each, piece 2 gets the 20 KiB before it.
        std::size_t dictionary = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, start));
        errno = 0;
        if (!read_exactly(fd_, input, dictionary + length, start - dictionary)) {
            return errno != 0 ? std::string("read log for compression: ") + std::strerror(errno)
                              : "the log became shorter while it was compressed";
        }
        // The reset drops the previous piece's history but keeps the allocated memory; it has to
        // come before the dictionary is set, or it would discard it.
        if (::deflateReset(&stream) != Z_OK
            || (dictionary > 0 && ::deflateSetDictionary(&stream, input, static_cast<uInt>(dictionary)) != Z_OK)) {
            return "cannot prime the deflate compressor";
        }
        stream.next_in = input + dictionary;
        stream.avail_in = static_cast<uInt>(length);
        stream.next_out = output;
        stream.avail_out = static_cast<uInt>(output_bytes);
        bool last = index + 1 == count_;
        int result = ::deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        // Success is Z_STREAM_END for the finishing piece and Z_OK for the others; input left over
        // would mean missing bytes in the stream.
        if ((last && result != Z_STREAM_END) || (!last && result != Z_OK) || stream.avail_in != 0) {
            return "the deflate compressor failed";
        }
        out_.pieces[index].assign(output, output + (output_bytes - stream.avail_out));
        // The dictionary is left out, since its bytes are already counted in the pieces before.
        crcs_[index] = static_cast<std::uint32_t>(
            ::crc32(::crc32(0, Z_NULL, 0), input + dictionary, static_cast<uInt>(length)));
        return "";
    }

    int fd_;
    std::uint64_t size_;
    const DeflateSettings& settings_;
    DeflatedFile& out_;
    std::size_t count_;
    std::vector<std::uint32_t> crcs_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::mutex error_lock_;
    std::string error_;
};

}  // namespace

std::string deflate_file(int fd, std::uint64_t size, const DeflateSettings& settings, DeflatedFile& out)
{
    out = DeflatedFile{};
    // The piece count divides by this value, so zero has to be turned away before the job is
    // built.
    if (settings.piece_bytes == 0) {
        return "no piece size for the deflate compressor";
    }
    PieceJob job(fd, size, settings, out);
    unsigned wanted = settings.threads != 0 ? settings.threads : std::min(usable_processors(), kMaxThreads);
    // The calling thread works too, so it is taken off the number: 3 pieces and 4 wanted threads
    // give 2 helpers. Both values are at least 1, so the subtraction cannot wrap.
    std::size_t helpers = std::min<std::size_t>(wanted, job.count()) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back([&job] { job.work(); });
        } catch (const std::system_error&) {
            break;  // fewer helpers: the calling thread takes what is left
        }
    }
    job.work();
    // The helpers refer to the job on this stack frame, so they must all end before its results
    // are read and it goes away.
    for (std::thread& thread : threads) {
        thread.join();
    }
    return job.finish();
}

}  // namespace recipe_loom

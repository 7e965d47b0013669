/*
 * The hidden temporary file beside a result, and the writing of its text
 * through the descriptor that created it.
 */
#include "base/ResultFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace Divuvazov {

namespace {

constexpr std::size_t BUFFER_BYTES = 1 << 16;

// The mode a plain newly created file would get.
mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int CreateTempBeside(const std::string& path, std::string& tempName)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) {
        return -1;
    }
    std::string pattern = folder + "/." + base + ".XXXXXX";
    // mkostemp writes the letters it chose over the X's, so it needs a writable copy that ends in
    // a null byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd == -1) {
        return -1;
    }
    // mkostemp creates the file with mode 0600; with a umask of 022 this makes it 0644.
    fchmod(fd, NewFileMode());
    tempName = name.data();
    return fd;
}

// A count of 0 succeeds without a call to write, so draining an empty buffer is no failure.
bool WriteWhole(int fd, const char* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = write(fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// There is no put area yet, so a byte written before Attach goes to overflow and is refused there.
DescriptorWriteBuf::DescriptorWriteBuf() : buffer(new char[BUFFER_BYTES]) {}

// Bytes still collected for the former descriptor are dropped, so the stream must be flushed
// before this call, and also before its destruction, as no destructor drains it.
void DescriptorWriteBuf::Attach(int descriptor)
{
    fd = descriptor;
    failed = false;
    setp(buffer.get(), buffer.get() + BUFFER_BYTES);
}

bool DescriptorWriteBuf::Drain()
{
    // Counted before setp, which moves pptr back to the start; the bytes themselves stay in the
    // buffer for the write.
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer.get(), buffer.get() + BUFFER_BYTES);
    if (failed || fd == -1 || !WriteWhole(fd, buffer.get(), pending)) {
        failed = true;
        setp(nullptr, nullptr);  // every later byte goes to overflow, which refuses it
        return false;
    }
    return true;
}

DescriptorWriteBuf::int_type DescriptorWriteBuf::overflow(int_type c)
{
    if (failed || !Drain()) {
        return traits_type::eof();
    }
    // After the drain there is room for c. An eof asks for the drain alone, and not_eof turns it
    // into a value that means success.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize DescriptorWriteBuf::xsputn(const char* bytes, std::streamsize count)
{
    if (failed) {
        return 0;
    }
    // With 65000 bytes collected, 536 more fit: a piece of 600 first drains the buffer and is then
    // written directly, without a copy.
    const auto room = static_cast<std::streamsize>(epptr() - pptr());
    if (count <= room) {
        std::memcpy(pptr(), bytes, static_cast<std::size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    // More than fits: what is collected goes first, then the bytes at once.
    if (!Drain() || !WriteWhole(fd, bytes, static_cast<std::size_t>(count))) {
        failed = true;
        setp(nullptr, nullptr);
        // Some of the bytes may have reached the descriptor by now; the whole piece still counts
        // as refused.
        return 0;
    }
    return count;
}

int DescriptorWriteBuf::sync()
{
    if (failed) {
        return -1;
    }
    return Drain() ? 0 : -1;
}

}  // namespace Divuvazov

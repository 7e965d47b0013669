/*
 * The files of a run's results are written under a hidden temporary name
 * beside their final name and renamed into place once whole, so that a run
 * that fails part way leaves no half result that could pass for a whole one.
 *
 * The text goes through the descriptor that created the temporary file,
 * never through its name again: whoever may write the result's folder could
 * put a link under that name, and a run would then write where the link
 * points.
 */
#ifndef DIVUVAZOV_RESULTFILE_H
#define DIVUVAZOV_RESULTFILE_H

#include <cstddef>
#include <memory>
#include <streambuf>
#include <string>

namespace Divuvazov {

// Creates "FOLDER/.NAME.XXXXXX" for path "FOLDER/NAME" (the same file
// system, so that the rename is atomic), exclusively and close-on-exec,
// with the mode that a plain new file would get. Its descriptor, with its
// name in tempName, or -1.
int CreateTempBeside(const std::string& path, std::string& tempName);

// Writes all bytes, going on after short writes and interrupted calls:
// false when a write fails.
bool WriteWhole(int fd, const char* bytes, std::size_t count);

// A stream buffer that collects bytes and writes them into a descriptor
// (which stays the caller's) in large pieces. A failed write makes it
// refuse every later byte.
class DescriptorWriteBuf final : public std::streambuf {
public:
    DescriptorWriteBuf();
    DescriptorWriteBuf(const DescriptorWriteBuf&) = delete;
    DescriptorWriteBuf& operator=(const DescriptorWriteBuf&) = delete;

    // Writes into fd from now on, with an empty buffer and no failure.
    void Attach(int fd);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

private:
    bool Drain();

    int fd = -1;
    bool failed = false;
    std::unique_ptr<char[]> buffer;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_RESULTFILE_H */

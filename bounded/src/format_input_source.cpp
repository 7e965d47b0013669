/*
 * Input sources of the bounded scans: strings, block-buffered streams with
 * byte-order-mark handling and repositioning, and character streams.
 */
#include "format_input_source.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace bounded {
namespace {

/* Bytes read from a stream per refill. */
constexpr size_t kSecReadBlock = 1024;

// Per-character-type access to the three kinds of input. Each way of reading widens to a
// non-negative int64_t, so that no character can be mistaken for kSecEndOfInput.
template <typename CharT>
struct SecSourceUnit;

template <>
struct SecSourceUnit<char> {
    /* Room for a kept byte-order-mark probe, one block and a terminator. */
    static constexpr size_t kBufferSize = 1028;
    static int64_t Decode(const unsigned char* p) { return p[0]; }
    static int64_t FromStream(FILE* f)
    {
        int c = fgetc(f);
        return c == EOF ? kSecEndOfInput : static_cast<unsigned char>(c);
    }
    static void ToStream(FILE* f, int64_t ch) { (void)ungetc(static_cast<int>(ch), f); }
    // Without the unsigned cast, byte 0xFF could turn into -1 and read as the end of the input; it
    // must become 255.
    static int64_t FromText(char c) { return static_cast<unsigned char>(c); }
};

template <>
struct SecSourceUnit<wchar_t> {
    /* Room for a kept probe or an incomplete character and one block. */
    static constexpr size_t kBufferSize = 1030;
    static int64_t Decode(const unsigned char* p)
    {
        uint32_t v;
        // memcpy because p need not be aligned for a uint32_t: after a two-byte probe, characters
        // can straddle refills. The bytes are taken in the machine's own order.
        memcpy(&v, p, sizeof(v));
        return v;
    }
    static int64_t FromStream(FILE* f)
    {
        wint_t c = fgetwc(f);
        return c == WEOF ? kSecEndOfInput : static_cast<int64_t>(static_cast<uint32_t>(c));
    }
    static void ToStream(FILE* f, int64_t ch) { (void)ungetwc(static_cast<wint_t>(ch), f); }
    static int64_t FromText(wchar_t c) { return static_cast<uint32_t>(c); }
};

}  // namespace

template <typename CharT>
SecInputSource<CharT> SecInputSource<CharT>::ForString(const CharT* text, size_t length)
{
    SecInputSource s;
    s.kind_ = Kind::String;
    s.cursor_ = text;
    s.end_ = text + length;
    return s;
}

template <typename CharT>
SecInputSource<CharT> SecInputSource<CharT>::ForFile(FILE* stream)
{
    SecInputSource s;
    s.kind_ = Kind::File;
    s.stream_ = stream;
    return s;
}

template <typename CharT>
SecInputSource<CharT> SecInputSource<CharT>::ForCharStream(FILE* stream)
{
    SecInputSource s;
    s.kind_ = Kind::CharStream;
    s.stream_ = stream;
    return s;
}

template <typename CharT>
SecInputSource<CharT>::SecInputSource(SecInputSource&& other) noexcept
    : kind_(other.kind_), cursor_(other.cursor_), end_(other.end_), stream_(other.stream_),
      started_(other.started_), buffer_(other.buffer_), pos_(other.pos_), filled_(other.filled_),
      streamEnded_(other.streamEnded_), startOffset_(other.startOffset_), consumed_(other.consumed_)
{
    // The buffer has one owner; without this both destructors would free it. The stream is merely
    // borrowed and is not closed by either object.
    other.buffer_ = nullptr;
}

template <typename CharT>
SecInputSource<CharT>::~SecInputSource()
{
    // Covers a scan that ends without Finish, which leaves the pointer null. The stream is not
    // repositioned here.
    free(buffer_);
}

/* Narrow: EF BB BF is dropped. Wide: FE FF and FF FE drop two bytes;
   FF FE 00 00 (UTF-32 little-endian) drops all four, so that the
   characters behind it stay in step. */
template <typename CharT>
void SecInputSource<CharT>::DropByteOrderMark()
{
    if constexpr (sizeof(CharT) == 1) {
        size_t n = fread(buffer_, 1, 3, stream_);
        if (n == 3 && buffer_[0] == 0xEF && buffer_[1] == 0xBB && buffer_[2] == 0xBF) {
            startOffset_ += 3;
            filled_ = 0;
        } else {
            // The probed bytes are ordinary input and stay in the buffer, so Get hands them out
            // before the first Refill.
            filled_ = n;
        }
    } else {
        size_t n = fread(buffer_, 1, 2, stream_);
        if (n == 2 && buffer_[0] == 0xFE && buffer_[1] == 0xFF) {
            startOffset_ += 2;
            filled_ = 0;
        } else if (n == 2 && buffer_[0] == 0xFF && buffer_[1] == 0xFE) {
            // Overwrites the mark, which is already recognised. If the next two bytes are not
            // zero, they are the start of the text and are kept as such.
            size_t m = fread(buffer_, 1, 2, stream_);
            if (m == 2 && buffer_[0] == 0 && buffer_[1] == 0) {
                startOffset_ += 4;
                filled_ = 0;
            } else {
                startOffset_ += 2;
                filled_ = m;
            }
        } else {
            filled_ = n;
        }
    }
}

template <typename CharT>
bool SecInputSource<CharT>::StartFile()
{
    // Set before anything can fail, so the start is attempted once only.
    started_ = true;
    long position = ftell(stream_);
    if (position < 0) {
        return false;
    }
    buffer_ = static_cast<unsigned char*>(malloc(SecSourceUnit<CharT>::kBufferSize));
    if (buffer_ == nullptr) {
        return false;
    }
    startOffset_ = position;
    // A mark counts only at the very start of the file; a scan that resumes further on must not
    // drop such bytes.
    if (position == 0) {
        DropByteOrderMark();
    }
    return true;
}

template <typename CharT>
bool SecInputSource<CharT>::Refill()
{
    // Get calls this only when less than one character is left, so a narrow refill keeps nothing
    // and a wide one at most 3 bytes: 3 + 1024 = 1027 still fits the 1030-byte buffer.
    size_t kept = filled_ - pos_;
    if (kept > 0 && pos_ > 0) {
        memmove(buffer_, buffer_ + pos_, kept);
    }
    pos_ = 0;
    filled_ = kept;
    size_t n = fread(buffer_ + kept, 1, kSecReadBlock, stream_);
    // End of file and a read error look alike here, and either one ends the input for good.
    if (n == 0) {
        streamEnded_ = true;
        return false;
    }
    filled_ += n;
    return true;
}

template <typename CharT>
int64_t SecInputSource<CharT>::GetFromStream()
{
    return SecSourceUnit<CharT>::FromStream(stream_);
}

template <typename CharT>
void SecInputSource<CharT>::UngetToStream(int64_t ch)
{
    SecSourceUnit<CharT>::ToStream(stream_, ch);
}

template <typename CharT>
int64_t SecInputSource<CharT>::Get()
{
    switch (kind_) {
    case Kind::String:
        if (cursor_ < end_) {
            return SecSourceUnit<CharT>::FromText(*cursor_++);
        }
        return kSecEndOfInput;
    case Kind::CharStream:
        return GetFromStream();
    case Kind::File:
        break;
    }
    // Nothing is read or allocated before the first Get. Changing kind_ on failure also sends
    // later Unget calls to the stream and turns Finish into a no-op.
    if (!started_ && !StartFile()) {
        /* No position to come back to: read character by character. */
        kind_ = Kind::CharStream;
        return GetFromStream();
    }
    // A loop, because a short read may still not complete a wide character. Bytes of a character
    // cut off by the end of the file are neither returned nor counted in consumed_.
    while (filled_ - pos_ < sizeof(CharT)) {
        if (streamEnded_ || !Refill()) {
            return kSecEndOfInput;
        }
    }
    int64_t ch = SecSourceUnit<CharT>::Decode(buffer_ + pos_);
    pos_ += sizeof(CharT);
    consumed_ += sizeof(CharT);
    return ch;
}

template <typename CharT>
void SecInputSource<CharT>::Unget(int64_t ch)
{
    // Reading the end moved nothing, so there is nothing to step back over, and callers may pass
    // on whatever Get returned.
    if (ch == kSecEndOfInput) {
        return;
    }
    switch (kind_) {
    case Kind::String:
        --cursor_;
        break;
    case Kind::CharStream:
        UngetToStream(ch);
        break;
    case Kind::File:
        // Works for the last character even right after a refill: Refill puts unread bytes at
        // offset 0, and Get then advances by one whole character. Both counters must move
        // together, or Finish would seek to the wrong place.
        pos_ -= sizeof(CharT);
        consumed_ -= sizeof(CharT);
        break;
    }
}

template <typename CharT>
void SecInputSource<CharT>::Finish(bool reachedEnd)
{
    if (kind_ != Kind::File || buffer_ == nullptr) {
        return;
    }
    // Blocks are read ahead of the scan, so the stream usually stands too far on. With a 3-byte
    // mark at offset 0 and 5 bytes consumed, it goes back to 3 + 5 = 8, where the next scan
    // continues.
    if (!reachedEnd) {
        /* A failed repositioning leaves the stream where reading left it. */
        (void)fseek(stream_, startOffset_ + static_cast<long>(consumed_), SEEK_SET);
    }
    free(buffer_);
    buffer_ = nullptr;
}

template class SecInputSource<char>;
template class SecInputSource<wchar_t>;

}  // namespace bounded

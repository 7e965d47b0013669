/*
 * The input source of one bounded scan: a string, a stream read in blocks
 * through a private buffer, or a stream read one character at a time.
 *
 * The buffered stream drops a byte-order mark at the start of the file and,
 * once the scan is over, puts the stream's position right behind the last
 * character that the scan consumed.
 */
#ifndef BOUNDED_FORMAT_INPUT_SOURCE_H
#define BOUNDED_FORMAT_INPUT_SOURCE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

namespace bounded {

/* Result of SecInputSource::Get at the end of the input. */
inline constexpr int64_t kSecEndOfInput = -1;

template <typename CharT>
class SecInputSource {
public:
    static SecInputSource ForString(const CharT* text, size_t length);
    /* A stream read in blocks (falls back to one character at a time when
       the stream has no position). */
    static SecInputSource ForFile(FILE* stream);
    /* A stream read with fgetc/ungetc (fgetwc/ungetwc for wide). */
    static SecInputSource ForCharStream(FILE* stream);

    SecInputSource(SecInputSource&& other) noexcept;
    SecInputSource(const SecInputSource&) = delete;
    SecInputSource& operator=(const SecInputSource&) = delete;
    SecInputSource& operator=(SecInputSource&&) = delete;
    ~SecInputSource();

    /* The next character as a non-negative value, or kSecEndOfInput. */
    int64_t Get();
    /* Steps back over ch, the character that Get returned last. */
    void Unget(int64_t ch);
    /* The scan is over: reposition a buffered stream (unless the scan ran
       to the end of the input) and release the buffer. */
    void Finish(bool reachedEnd);

private:
    enum class Kind { String, File, CharStream };

    SecInputSource() = default;
    bool StartFile();
    void DropByteOrderMark();
    bool Refill();
    int64_t GetFromStream();
    void UngetToStream(int64_t ch);

    Kind kind_ = Kind::String;
    /* String source */
    const CharT* cursor_ = nullptr;
    const CharT* end_ = nullptr;
    /* Stream sources */
    FILE* stream_ = nullptr;
    bool started_ = false;
    unsigned char* buffer_ = nullptr;
    size_t pos_ = 0;    /* next byte to hand out */
    size_t filled_ = 0; /* valid bytes in the buffer */
    bool streamEnded_ = false;
    long startOffset_ = 0;  /* where the scan's characters begin */
    size_t consumed_ = 0;   /* bytes handed out and not given back */
};

extern template class SecInputSource<char>;
extern template class SecInputSource<wchar_t>;

}  // namespace bounded

#endif /* BOUNDED_FORMAT_INPUT_SOURCE_H */

/*
 * The bounded scan engine, one template for both widths: SecInputS runs it
 * on bytes, SecInputSW on 4-byte wide characters. It walks the format,
 * reads the source, stores each field into its destination and counts the
 * fields it assigned.
 *
 * Result: -2 when a destination pointer is null; else, at the end of the
 * input, the number of assigned fields (-1 when no conversion matched a
 * field); otherwise -2 for an error (format error, unknown conversion letter
 * that did not match) and the number of assigned fields in every other case.
 */
#ifndef BOUNDED_FORMAT_INPUT_ENGINE_H
#define BOUNDED_FORMAT_INPUT_ENGINE_H

#include <ctype.h>
#include <limits.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

#include "format_input_source.h"
#include "format_input_integer.h"
#include "format_input_conversion.h"
#include "format_input_token.h"
#include "sec_common.h"

namespace bounded {

// Matches a format against a character source and stores the converted fields through the caller's
// arguments. Run calls Walk, which handles one format item at a time and passes conversions to
// ScanChars, ScanInteger or ScanFloat; these receive their first character already read and give
// back one they read but did not use. Input goes through Read and Unread, which keep the end flag
// and the character count right, so scanners must not call source_ themselves. Step values return
// to Run, which weighs them against nullDest_, atEnd_ and matched_ for the result.
inline constexpr int kSecScanError = -2;

/* The place a c, s or '[' field is written to, with its capacity in
   destination characters; s and '[' keep one for the terminator. */
class SecFieldWriter {
public:
    // A suppressed field passes a null dest with capacity 0; the caller must then not call the
    // writing methods.
    SecFieldWriter(void* dest, size_t capacity, bool wide, bool terminated)
        : dest_(dest), capacity_(capacity), wide_(wide), reserve_(terminated ? 1 : 0)
    {
    }

    bool PutNarrow(char c)
    {
        // With capacity 4 a terminated field holds 3 characters: at used_ 3, 3 + 1 >= 4 refuses
        // the next one. A c field has reserve_ 0 and may use all 4.
        if (used_ + reserve_ >= capacity_) {
            return false;
        }
        static_cast<char*>(dest_)[used_++] = c;
        return true;
    }

    bool PutWide(wchar_t c)
    {
        if (used_ + reserve_ >= capacity_) {
            return false;
        }
        static_cast<wchar_t*>(dest_)[used_++] = c;
        return true;
    }

    bool PutBytes(const char* bytes, size_t n)
    {
        // All or nothing, so a multibyte character is not split: with capacity 4, used_ 2 and n 2,
        // 2 + 2 + 1 > 4 refuses both bytes.
        if (used_ + n + reserve_ > capacity_) {
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            static_cast<char*>(dest_)[used_++] = bytes[i];
        }
        return true;
    }

    void Terminate() { TerminateAt(used_); }
    // Needs a capacity of at least 1, which ScanChars checks before it builds the writer.
    void Empty() { TerminateAt(0); }

private:
    void TerminateAt(size_t i)
    {
        if (wide_) {
            static_cast<wchar_t*>(dest_)[i] = L'\0';
        } else {
            static_cast<char*>(dest_)[i] = '\0';
        }
    }

    void* dest_;
    size_t capacity_;
    bool wide_;
    size_t reserve_;
    size_t used_ = 0;
};

// One object serves one scan: Run uses up args_ and does not reset the flags and counters.
template <typename CharT>
class SecInputEngine {
public:
    static constexpr bool kWideEngine = sizeof(CharT) != 1;

    SecInputEngine(SecInputSource<CharT>& source, va_list argList) : source_(source), scanSet_(kWideEngine)
    {
        // Works on its own copy, so the caller's argList stays where it was; the destructor ends
        // the copy. Copying the engine is disabled, as args_ has to be ended exactly once.
        va_copy(args_, argList);
    }
    ~SecInputEngine() { va_end(args_); }
    SecInputEngine(const SecInputEngine&) = delete;
    SecInputEngine& operator=(const SecInputEngine&) = delete;

    int Run(const CharT* format)
    {
        Step step = Walk(format);
        source_.Finish(atEnd_);
        // The order of these tests is part of the contract. A null destination wins over all else,
        // and the end of input wins over a format error: "%d%" on "5" gives 1, as reading the
        // number hit the end, but on "5 " it gives -2.
        if (nullDest_) {
            return kSecScanError;
        }
        if (atEnd_) {
            return matched_ ? assigned_ : -1;
        }
        return step == Step::Error ? kSecScanError : assigned_;
    }

private:
    enum class Step { Continue, Stop, Error };

    /* "No more characters for this field" (its width is used up). */
    static constexpr int64_t kWidthDone = -2;

    static bool IsSpace(int64_t ch)
    {
        // Negative markers such as the end of input are no characters and must not reach the C
        // library's classification.
        if (ch < 0) {
            return false;
        }
        if constexpr (kWideEngine) {
            return iswspace(static_cast<wint_t>(ch)) != 0;
        } else {
            return isspace(static_cast<int>(ch)) != 0;
        }
    }

    int64_t Read()
    {
        // Once the end was seen, the source is not asked again, so a stream cannot supply more
        // input in the middle of a scan.
        if (atEnd_) {
            return kSecEndOfInput;
        }
        int64_t ch = source_.Get();
        if (ch == kSecEndOfInput) {
            atEnd_ = true;
        } else {
            ++charsRead_;
        }
        return ch;
    }

    /* Gives back ch, the character read last (the end of input and the end
       of a field's width give back nothing). */
    void Unread(int64_t ch)
    {
        if (ch >= 0) {
            source_.Unget(ch);
            --charsRead_;
        }
    }

    int64_t SkipSpace()
    {
        int64_t ch = Read();
        while (IsSpace(ch)) {
            ch = Read();
        }
        return ch;
    }

    /* The characters a field may still take. */
    class FieldWidth {
    public:
        explicit FieldWidth(const SecInputSpec& spec) : limited_(spec.widthGiven), left_(spec.width) {}
        /* One character taken; true while the field may take another. */
        bool Take() { return !limited_ || --left_ > 0; }

    private:
        bool limited_;
        // Starts at the full width although the first character is already read, because Take is
        // called after each character. Width 3 goes to 2, 1, 0: two more reads, then the field is
        // closed.
        uint32_t left_;
    };

    Step Walk(const CharT* format)
    {
        while (SecFormatChar(*format) != 0) {
            uint32_t f = SecFormatChar(*format);
            if (IsSpace(f)) {
                while (IsSpace(SecFormatChar(*format))) {
                    ++format;
                }
                // White space in the format matches any amount of it in the input, including none;
                // the first other character goes back.
                Unread(SkipSpace());
                continue;
            }
            ++format;
            if (f != '%') {
                // Literal text must match exactly, without skipping white space first. A mismatch
                // is a normal stop that keeps the fields assigned so far.
                int64_t ch = Read();
                if (ch != static_cast<int64_t>(f)) {
                    Unread(ch);
                    return Step::Stop;
                }
                continue;
            }
            SecInputSpec spec;
            if (!SecParseInputSpec(format, spec)) {
                return Step::Error;
            }
            // Must stay ahead of the scanners: FieldWidth::Take decrements before it tests, so a
            // width of 0 would wrap round to a huge number.
            if (spec.widthGiven && spec.width == 0) {
                return Step::Stop;
            }
            if (spec.conv == '{') {
                return Step::Stop;
            }
            // Handled before a character is read, so %n still stores its count when the input is
            // used up.
            if (spec.conv == 'n') {
                Step s = StoreCount(spec);
                if (s != Step::Continue) {
                    return s;
                }
                continue;
            }
            // For c and '[' white space is data; the other conversions skip it first, '%%'
            // included.
            int64_t ch = (spec.conv == 'c' || spec.conv == '[') ? Read() : SkipSpace();
            if (ch == kSecEndOfInput) {
                return Step::Stop;
            }
            Step s;
            switch (spec.conv) {
            case 'c': case 's': case '[':
                s = ScanChars(spec, format, ch);
                break;
            case 'd': case 'i': case 'o': case 'u': case 'x': case 'p':
                s = ScanInteger(spec, ch);
                break;
            case 'e': case 'f': case 'g':
                s = ScanFloat(spec, ch);
                break;
            default:
                /* '%%' and every other letter must match the input. */
                if (ch != static_cast<int64_t>(spec.letter)) {
                    // Unlike literal text, a mismatch here is an error, so Run returns -2 even if
                    // fields were assigned before, unless the end of input was reached.
                    Unread(ch);
                    return Step::Error;
                }
                s = Step::Continue;
                break;
            }
            if (s != Step::Continue) {
                return s;
            }
        }
        return Step::Continue;
    }

    /* ---- c, s and '[' ---- */

    Step ScanChars(const SecInputSpec& spec, const CharT*& format, int64_t ch)
    {
        bool wideDest = spec.WideDest();
        void* dest = nullptr;
        size_t capacity = 0;
        if (!spec.suppress) {
            dest = va_arg(args_, void*);
            if (dest == nullptr) {
                Unread(ch);
                nullDest_ = true;
                return Step::Error;
            }
            // Has to be read straight after the pointer, since the arguments come in pairs;
            // skipping it would shift the arguments of later fields.
            capacity = va_arg(args_, unsigned int);
            // A capacity of 0 or above the limit stops the scan without touching the destination;
            // the result is then the usual count and not -2.
            if (capacity == 0 || capacity > (wideDest ? kSecWideMaxLen : kSecMaxLen)) {
                Unread(ch);
                return Step::Stop;
            }
        }
        SecFieldWriter out(dest, capacity, wideDest, spec.conv != 'c');
        if (spec.conv == '[') {
            // The set object is shared by all '[' conversions of a format, so the members of an
            // earlier one have to go first.
            if (!scanSet_.Reset()) {
                Unread(ch);
                return Step::Error;
            }
            // Moves format behind the ']', which is why format comes in by reference; Walk
            // continues from there.
            if (!SecParseScanSet(format, scanSet_)) {
                if (dest != nullptr) {
                    out.Empty();
                }
                Unread(ch);
                return Step::Stop;
            }
        }
        // Without a width, c takes one character, while s and '[' run until a character that does
        // not belong or the end of input.
        uint32_t maxChars = spec.widthGiven ? spec.width : (spec.conv == 'c' ? 1 : UINT32_MAX);
        uint32_t taken = 0;
        for (;;) {
            if (ch == kSecEndOfInput) {
                break;
            }
            if ((spec.conv == 's' && IsSpace(ch)) || (spec.conv == '[' && !scanSet_.Contains(ch))) {
                Unread(ch);
                break;
            }
            if (!spec.suppress && !Store(out, wideDest, ch)) {
                /* The field does not fit: it leaves an empty destination. */
                out.Empty();
                return Step::Stop;
            }
            // Tested before the next Read, so "%3s" on "abcd" never touches the 'd'. One multibyte
            // character counts once, however many bytes it had.
            if (++taken == maxChars) {
                break;
            }
            ch = Read();
        }
        // Happens for '[' when the first character is not in the set; the destination keeps its
        // old content. An s field starts on a non-space character and so has at least one.
        if (taken == 0) {
            return Step::Stop;
        }
        if (!spec.suppress) {
            // A c field gets no terminator; a caller who wants a string has to add it.
            if (spec.conv != 'c') {
                out.Terminate();
            }
            ++assigned_;
        }
        matched_ = true;
        return Step::Continue;
    }

    /* Stores one accepted input character; false (with the character given
       back) when the destination is full. */
    bool Store(SecFieldWriter& out, bool wideDest, int64_t ch)
    {
        if constexpr (kWideEngine) {
            if (wideDest) {
                if (!out.PutWide(static_cast<wchar_t>(ch))) {
                    Unread(ch);
                    return false;
                }
                return true;
            }
            char bytes[MB_LEN_MAX];
            mbstate_t state{};
            size_t n = wcrtomb(bytes, static_cast<wchar_t>(ch), &state);
            // A character that the locale cannot express becomes '?', and the scan goes on.
            if (n == static_cast<size_t>(-1)) {
                bytes[0] = '?';
                n = 1;
            }
            if (!out.PutBytes(bytes, n)) {
                Unread(ch);
                return false;
            }
            return true;
        } else {
            if (!wideDest) {
                if (!out.PutNarrow(static_cast<char>(ch))) {
                    Unread(ch);
                    return false;
                }
                return true;
            }
            return StoreMultibyte(out, ch);
        }
    }

    /* Narrow input into a wide destination: collects the bytes of one
       multibyte character (at most the locale's longest, and 6) and stores
       it, or '?' when no sequence converts. */
    bool StoreMultibyte(SecFieldWriter& out, int64_t first)
    {
        // Traced in a UTF-8 locale: the byte C3 alone is incomplete, so A9 is read as well, and
        // the pair converts to one wide character.
        size_t maxLen = MB_CUR_MAX < 6 ? MB_CUR_MAX : 6;
        char pending[6];
        size_t k = 0;
        pending[k++] = static_cast<char>(first);
        int64_t lastConsumed = first;
        wchar_t wc = L'?';
        for (;;) {
            // Each try converts pending from its first byte, so it needs a fresh state and not the
            // one left by the shorter try.
            mbstate_t state{};
            size_t r = mbrtowc(&wc, pending, k, &state);
            if (r == static_cast<size_t>(-2) && k < maxLen) {
                int64_t ch = Read();
                if (ch == kSecEndOfInput) {
                    lastConsumed = kSecEndOfInput;
                    wc = L'?';
                    break;
                }
                pending[k++] = static_cast<char>(ch);
                lastConsumed = ch;
                continue;
            }
            if (r == static_cast<size_t>(-2)) {
                wc = L'?';
            } else if (r == static_cast<size_t>(-1)) {
                if (k > 1) {
                    /* The byte that broke the sequence starts the next one. */
                    Unread(lastConsumed);
                    // The byte is already back in the source; this marker turns a second Unread,
                    // after a failing PutWide, into nothing.
                    lastConsumed = kSecEndOfInput;
                }
                wc = L'?';
            } else if (r == 0) {
                wc = L'\0';
            }
            break;
        }
        if (!out.PutWide(wc)) {
            Unread(lastConsumed);
            return false;
        }
        return true;
    }

    /* ---- integers ---- */

    Step ScanInteger(const SecInputSpec& spec, int64_t ch)
    {
        FieldWidth width(spec);
        // The sign and the 0x prefix count towards the width, because each further character comes
        // through here.
        auto next = [&]() -> int64_t { return width.Take() ? Read() : kWidthDone; };
        bool negative = false;
        if (ch == '+' || ch == '-') {
            negative = ch == '-';
            ch = next();
        }
        unsigned base = spec.conv == 'o' ? 8 : (spec.conv == 'x' || spec.conv == 'p') ? 16 : 10;
        bool digitSeen = false;
        // The leading 0 is a digit in its own right, so a plain "0" is a valid number. For i it
        // also picks the base: "0x1F" gives 31, "010" gives 8 and "10" gives 10.
        if ((spec.conv == 'i' || base == 16) && ch == '0') {
            digitSeen = true;
            ch = next();
            if (ch == 'x' || ch == 'X') {
                base = 16;
                ch = next();
            } else if (spec.conv == 'i') {
                base = 8;
            }
        }
        uint64_t magnitude = 0;
        bool overflow = false;
        for (int d = SecDigitValue(ch, base); d >= 0; d = SecDigitValue(ch, base)) {
            digitSeen = true;
            // After an overflow the remaining digits are still read, so the next conversion does
            // not start in the middle of the number.
            if (!overflow) {
                overflow = SecAccumulateDigit(magnitude, base, static_cast<unsigned>(d));
            }
            ch = next();
        }
        // One character goes back, not more: for "-x" the 'x' returns to the source while the sign
        // stays consumed.
        Unread(ch);
        if (!digitSeen) {
            return Step::Stop;
        }
        // Set for suppressed fields too: "%*d" on "5" ends at the end of input with result 0 and
        // not -1.
        matched_ = true;
        if (spec.suppress) {
            return Step::Continue;
        }
        void* dest = va_arg(args_, void*);
        if (dest == nullptr) {
            nullDest_ = true;
            return Step::Error;
        }
        bool is64 = spec.is64 || spec.conv == 'p';
        bool isSigned = spec.conv == 'd' || spec.conv == 'i';
        uint64_t value = SecIntegerResult(magnitude, negative, overflow, is64, isSigned, spec.size);
        SecStoreInteger(dest, value, is64, spec.size);
        ++assigned_;
        return Step::Continue;
    }

    Step StoreCount(const SecInputSpec& spec)
    {
        if (spec.suppress) {
            return Step::Continue;
        }
        void* dest = va_arg(args_, void*);
        if (dest == nullptr) {
            nullDest_ = true;
            return Step::Error;
        }
        // Characters given back are not counted: "%d%n" on "12 abc" reads the space, returns it
        // and stores 2. The count does not raise assigned_.
        SecStoreInteger(dest, static_cast<uint64_t>(charsRead_), spec.is64, spec.size);
        return Step::Continue;
    }

    /* ---- e, f, g ---- */

    static bool IsDigit(int64_t ch) { return ch >= '0' && ch <= '9'; }

    // Collects the longest run that looks like a decimal number and lets the C library convert it.
    // Digits are needed before or after the point, so ".5" passes and "." stops the scan. Words
    // such as "inf" are not accepted, and "0x1" yields 0 with the 'x' given back.
    Step ScanFloat(const SecInputSpec& spec, int64_t ch)
    {
        FieldWidth width(spec);
        auto next = [&]() -> int64_t { return width.Take() ? Read() : kWidthDone; };
        auto push = [&](int64_t c) { return token_.Push(static_cast<CharT>(c)); };
        token_.Reset();
        bool digitSeen = false;
        bool room = true;
        if (ch == '+' || ch == '-') {
            room = push(ch);
            ch = next();
        }
        while (room && IsDigit(ch)) {
            digitSeen = true;
            room = push(ch);
            ch = next();
        }
        if (room && ch == '.') {
            room = push(ch);
            ch = next();
            while (room && IsDigit(ch)) {
                digitSeen = true;
                room = push(ch);
                ch = next();
            }
        }
        // An exponent without digits is still consumed: of "1e+x" the token is "1e+", which strtod
        // converts to 1, and only the 'x' goes back.
        if (room && digitSeen && (ch == 'e' || ch == 'E')) {
            room = push(ch);
            ch = next();
            if (room && (ch == '+' || ch == '-')) {
                room = push(ch);
                ch = next();
            }
            while (room && IsDigit(ch)) {
                room = push(ch);
                ch = next();
            }
        }
        Unread(ch);
        // room is false when the token could not take a character; a number cut short must not be
        // converted.
        if (!room || !digitSeen) {
            return Step::Stop;
        }
        long double value = 0;
        if (!ConvertToken(spec.size == kSecSizeLongLong, value)) {
            return Step::Stop;
        }
        matched_ = true;
        if (spec.suppress) {
            return Step::Continue;
        }
        void* dest = va_arg(args_, void*);
        if (dest == nullptr) {
            nullDest_ = true;
            return Step::Error;
        }
        // The size modifier has to match the caller's pointer: %f writes a float, %lf a double and
        // %Lf a long double.
        if (spec.size == kSecSizeLongLong) {
            *static_cast<long double*>(dest) = value;
        } else if (spec.size == kSecSizeLong) {
            *static_cast<double*>(dest) = static_cast<double>(value);
        } else {
            *static_cast<float*>(dest) = static_cast<float>(static_cast<double>(value));
        }
        ++assigned_;
        return Step::Continue;
    }

    /* strtod (strtold for long double) over the token; false when nothing
       converts. */
    bool ConvertToken(bool longDouble, long double& value)
    {
        if constexpr (kWideEngine) {
            size_t n = token_.Length();
            char small[SecFloatToken<CharT>::kInlineChars + 1];
            // Short tokens use the stack buffer, longer ones the heap, and the pointer comparison
            // below decides on free. The token holds digits, signs, '.', 'e' and 'E', one byte
            // each, so n + 1 bytes include the terminator.
            char* narrow = n < sizeof(small) ? small : static_cast<char*>(malloc(n + 1));
            if (narrow == nullptr) {
                return false;
            }
            bool ok = wcstombs(narrow, token_.Text(), n + 1) != static_cast<size_t>(-1) &&
                      ConvertNarrow(narrow, longDouble, value);
            if (narrow != small) {
                free(narrow);
            }
            return ok;
        } else {
            return ConvertNarrow(token_.Text(), longDouble, value);
        }
    }

    static bool ConvertNarrow(const char* text, bool longDouble, long double& value)
    {
        char* end = nullptr;
        if (longDouble) {
            value = strtold(text, &end);
        } else {
            value = strtod(text, &end);
        }
        return end != text;
    }

    SecInputSource<CharT>& source_;
    va_list args_;
    SecScanSet scanSet_;
    SecFloatToken<CharT> token_;
    bool atEnd_ = false;
    bool nullDest_ = false;
    // Differs from assigned_: it records that a field matched, stored or not, and separates a
    // result of 0 from -1 at the end of input.
    bool matched_ = false;
    int assigned_ = 0;
    size_t charsRead_ = 0;
};

}  // namespace bounded

#endif /* BOUNDED_FORMAT_INPUT_ENGINE_H */

/*
 * One conversion of a bounded scan format, from the character
 * behind '%' through the conversion letter, and the scan set of a '['
 * conversion. Shared by the narrow and wide engines and by the clearing of
 * the first destination in the string front ends.
 */
#ifndef BOUNDED_FORMAT_INPUT_SPEC_H
#define BOUNDED_FORMAT_INPUT_SPEC_H

#include <stddef.h>
#include <stdint.h>

namespace bounded {

/* Character width of a c, s or '[' destination. */
enum class SecDestWidth { Unset, Narrow, Wide };

/* Destination sizes: char, short, int, long, long double / long long. */
inline constexpr int kSecSizeChar = -1;
inline constexpr int kSecSizeShort = 0;
inline constexpr int kSecSizeInt = 1;
inline constexpr int kSecSizeLong = 2;
inline constexpr int kSecSizeLongLong = 3;

/* Largest width before one more digit is taken. */
inline constexpr uint32_t kSecMaxWidthBeforeDigit = 21474836;

struct SecInputSpec {
    bool suppress = false;
    bool widthGiven = false;
    uint32_t width = 0;
    int size = kSecSizeInt;
    bool is64 = false;
    SecDestWidth destWidth = SecDestWidth::Unset;
    uint32_t letter = 0; /* the conversion character as written */
    uint32_t conv = 0;   /* the conversion letter, lowered */

    bool WideDest() const { return destWidth == SecDestWidth::Wide; }
};

/* A format character as an unsigned value. */
inline uint32_t SecFormatChar(char c)
{
    return static_cast<unsigned char>(c);
}
inline uint32_t SecFormatChar(wchar_t c)
{
    return static_cast<uint32_t>(c);
}

/*
 * Parses the conversion at format (just behind the '%'). On success
 * format points behind the conversion letter; false is a format error (a
 * width beyond the guard, or the format ends inside the conversion).
 */
template <typename CharT>
bool SecParseInputSpec(const CharT*& format, SecInputSpec& spec)
{
    for (;;) {
        uint32_t c = SecFormatChar(*format);
        switch (c) {
        case 0:
            return false;
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
            if (spec.width > kSecMaxWidthBeforeDigit) {
                return false;
            }
            spec.width = spec.width * 10 + (c - '0');
            spec.widthGiven = true;
            ++format;
            continue;
        case '*':
            spec.suppress = true;
            ++format;
            continue;
        case 'h':
            spec.destWidth = SecDestWidth::Narrow;
            if (spec.size > kSecSizeChar) {
                --spec.size;
            }
            ++format;
            continue;
        case 'l':
            if (SecFormatChar(format[1]) == 'l') {
                spec.size = kSecSizeLongLong;
                spec.is64 = true;
                format += 2;
            } else {
                spec.destWidth = SecDestWidth::Wide;
                spec.size = kSecSizeLong;
                spec.is64 = true;
                ++format;
            }
            continue;
        case 'L': case 'j': case 'q': case 't': case 'z':
            spec.size = kSecSizeLongLong;
            spec.is64 = true;
            ++format;
            continue;
        case 'w':
            spec.destWidth = SecDestWidth::Wide;
            ++format;
            continue;
        case 'F': case 'N':
            ++format;
            continue;
        case 'I': {
            uint32_t n1 = SecFormatChar(format[1]);
            uint32_t n2 = n1 == 0 ? 0 : SecFormatChar(format[2]);
            if (n1 == '6' && n2 == '4') {
                spec.is64 = true;
                format += 3;
                continue;
            }
            if (n1 == '3' && n2 == '2') {
                format += 3;
                continue;
            }
            if (n1 == 'd' || n1 == 'i' || n1 == 'o' || n1 == 'x' || n1 == 'X') {
                spec.is64 = true;
                ++format;
                continue;
            }
            /* A lone 'I' is itself the conversion: a 64-bit i. */
            spec.letter = c;
            spec.conv = 'i';
            spec.is64 = true;
            ++format;
            return true;
        }
        default:
            break;
        }
        spec.letter = c;
        spec.conv = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
        if (spec.destWidth == SecDestWidth::Unset && (c == 'C' || c == 'S')) {
            spec.destWidth = SecDestWidth::Wide;
        }
        if (spec.destWidth == SecDestWidth::Unset) {
            spec.destWidth = SecDestWidth::Narrow;
        }
        ++format;
        return true;
    }
}

/*
 * The members of a scan set: a bit map over the characters the map covers
 * (256 for the narrow engine; 65,536 for the wide engine, on the heap) and
 * a negation flag.
 */
class SecScanSet {
public:
    explicit SecScanSet(bool wide);
    ~SecScanSet();
    SecScanSet(const SecScanSet&) = delete;
    SecScanSet& operator=(const SecScanSet&) = delete;

    /* Empties the set; false when the map cannot be had. */
    bool Reset();
    void Add(uint32_t ch);
    void AddRange(uint32_t low, uint32_t high);
    void Negate() { negated_ = true; }
    bool Contains(int64_t ch) const;

private:
    uint32_t bits_;
    unsigned char small_[32];
    unsigned char* map_;
    bool negated_ = false;
};

/*
 * Fills set from the format behind '[' up to the closing ']': '^' first
 * negates, a ']' right after '[' or '[^' is a member, 'a-z' is a range, a
 * reversed range adds both ends and '-', a '-' first or last is a member.
 * On success format points behind the ']'; false when there is no ']'.
 */
template <typename CharT>
bool SecParseScanSet(const CharT*& format, SecScanSet& set)
{
    const CharT* p = format;
    if (SecFormatChar(*p) == '^') {
        set.Negate();
        ++p;
    }
    bool havePrev = false;
    uint32_t prev = 0;
    if (SecFormatChar(*p) == ']') {
        set.Add(']');
        prev = ']';
        havePrev = true;
        ++p;
    }
    for (;;) {
        uint32_t c = SecFormatChar(*p);
        if (c == 0) {
            return false;
        }
        if (c == ']') {
            break;
        }
        uint32_t next = SecFormatChar(p[1]);
        if (c == '-' && havePrev && next != ']' && next != 0) {
            if (prev <= next) {
                set.AddRange(prev, next);
            } else {
                set.Add(prev);
                set.Add(next);
                set.Add('-');
            }
            havePrev = false;
            p += 2;
            continue;
        }
        set.Add(c);
        prev = c;
        havePrev = true;
        ++p;
    }
    format = p + 1;
    return true;
}

/* True when the scan set that starts behind '[' at format has its ']'. */
template <typename CharT>
bool SecScanSetClosed(const CharT* format)
{
    const CharT* p = format;
    if (SecFormatChar(*p) == '^') {
        ++p;
    }
    if (SecFormatChar(*p) == ']') {
        ++p;
    }
    while (SecFormatChar(*p) != 0 && SecFormatChar(*p) != ']') {
        ++p;
    }
    return SecFormatChar(*p) == ']';
}

}  // namespace bounded

#endif /* BOUNDED_FORMAT_INPUT_SPEC_H */

/*
 * Float conversions: the C library formats the value; the engine only hands
 * it a conversion built from the fields it parsed itself.  The size letters
 * of the caller's format (ll, I64, w, N, ...) never reach the C library,
 * which would read them differently, and the call is bounded by the scratch
 * size.
 */
#include "format_output_float.h"

#include <cstdio>
#include <cstdlib>

#include "format_output_tables.h"

namespace bounded::output {

namespace {

constexpr int kDefaultPrecision = 6;
constexpr int kScratchDefault = 357;
constexpr int kScratchDefaultLong = 4980;
constexpr int kScratchOverPrecision = 351;
constexpr int kScratchOverPrecisionLong = 4974;
constexpr int kMaxPrecision = 214748011;
constexpr int kMaxPrecisionLong = 214743388;

/* Writes "%<flags><width>.<precision>[L]<conversion>" into out (at least 32
   bytes). */
void SecBuildConversion(const SecFloatSpec& spec, int precision, char* out)
{
    char* p = out;
    *p++ = '%';
    if (spec.flags & SEC_FLAG_LEFT) {
        *p++ = '-';
    }
    if (spec.flags & SEC_FLAG_SIGN) {
        *p++ = '+';
    }
    if (spec.flags & SEC_FLAG_SIGN_SPACE) {
        *p++ = ' ';
    }
    if (spec.flags & SEC_FLAG_ALTERNATE) {
        *p++ = '#';
    }
    if (spec.flags & SEC_FLAG_LEADZERO) {
        *p++ = '0';
    }
    size_t room = 32 - static_cast<size_t>(p - out);
    const char* longDouble = (spec.flags & SEC_FLAG_LONG_DOUBLE) ? "L" : "";
    if (spec.width > 0) {
        std::snprintf(p, room, "%d.%d%s%c", spec.width, precision, longDouble, spec.conversion);
    } else {
        std::snprintf(p, room, ".%d%s%c", precision, longDouble, spec.conversion);
    }
}

}  // namespace

SecFloatText::~SecFloatText()
{
    std::free(heap_);
}

bool SecFloatText::Format(const SecFloatSpec& spec, char* workArea)
{
    bool isLong = (spec.flags & SEC_FLAG_LONG_DOUBLE) != 0;
    int precision = spec.precision;
    long long scratch;
    if (precision < 0) {
        precision = kDefaultPrecision;
        scratch = isLong ? kScratchDefaultLong : kScratchDefault;
    } else {
        if (precision > (isLong ? kMaxPrecisionLong : kMaxPrecision)) {
            return false;
        }
        scratch = static_cast<long long>(precision) + (isLong ? kScratchOverPrecisionLong : kScratchOverPrecision);
    }
    if (spec.width > scratch) {
        scratch = static_cast<long long>(spec.width) + 2;
    }

    char* buffer = workArea;
    if (scratch > kSecWorkAreaSize) {
        heap_ = static_cast<char*>(std::malloc(static_cast<size_t>(scratch)));
        if (heap_ == nullptr) {
            return false;
        }
        buffer = heap_;
    }

    char conversion[32];
    SecBuildConversion(spec, precision, conversion);
    int n;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (isLong) {
        n = std::snprintf(buffer, static_cast<size_t>(scratch), conversion, spec.longValue);
    } else {
        n = std::snprintf(buffer, static_cast<size_t>(scratch), conversion, spec.value);
    }
#pragma GCC diagnostic pop
    if (n < 0 || n >= scratch) {
        return false;
    }
    text_ = buffer;
    length_ = n;
    return true;
}

}  // namespace bounded::output

/*
 * Floating-point conversions of the formatted-output engines, made by the
 * C library's snprintf on a scratch buffer.
 */
#ifndef BOUNDED_FORMAT_OUTPUT_FLOAT_H
#define BOUNDED_FORMAT_OUTPUT_FLOAT_H

#include <cstdint>

namespace bounded::output {

/* The parsed fields of one e, E, f, F, g or G conversion. */
struct SecFloatSpec {
    uint32_t flags;  /* SecFormatFlag bits; SEC_FLAG_LONG_DOUBLE picks longValue */
    int width;       /* 0 .. 214748369, left alignment in flags */
    int precision;   /* -1 when not given */
    char conversion; /* e E f F g G */
    double value;
    long double longValue;
};

/* The text of one float conversion; owns a heap scratch block when the text
   did not fit the engine's work area. */
class SecFloatText {
public:
    SecFloatText() = default;
    SecFloatText(const SecFloatText&) = delete;
    SecFloatText& operator=(const SecFloatText&) = delete;
    ~SecFloatText();

    /* Formats spec into workArea (kSecWorkAreaSize bytes) or a heap block.
       Returns false when the conversion yields no text. */
    bool Format(const SecFloatSpec& spec, char* workArea);

    const char* text() const { return text_; }
    int length() const { return length_; }

private:
    char* heap_ = nullptr;
    const char* text_ = nullptr;
    int length_ = 0;
};

}  // namespace bounded::output

#endif /* BOUNDED_FORMAT_OUTPUT_FLOAT_H */

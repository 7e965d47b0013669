/*
 * Shared pieces of the string function tests: the narrow and wide entry
 * points behind one name, and a test buffer that remembers its first state
 * so that a test can tell "untouched", "cleared" and "written" apart.
 */
#ifndef BOUNDED_TESTS_STRING_TEST_SUPPORT_H
#define BOUNDED_TESTS_STRING_TEST_SUPPORT_H

#include <cstddef>
#include <cstring>
#include <string>

#include "bounded/bounded.h"

template <typename CharT>
struct StringApi;

template <>
struct StringApi<char> {
    static constexpr size_t kLimit = 0x7FFFFFFF;
    static int Copy(char* d, size_t m, const char* s) { return strcpy_s(d, m, s); }
    static int NCopy(char* d, size_t m, const char* s, size_t c) { return strncpy_s(d, m, s, c); }
    static int Cat(char* d, size_t m, const char* s) { return strcat_s(d, m, s); }
    static int NCat(char* d, size_t m, const char* s, size_t c) { return strncat_s(d, m, s, c); }
    static char* Tok(char* t, const char* d, char** c) { return strtok_s(t, d, c); }
};

template <>
struct StringApi<wchar_t> {
    static constexpr size_t kLimit = 0x1FFFFFFF;
    static int Copy(wchar_t* d, size_t m, const wchar_t* s) { return wcscpy_s(d, m, s); }
    static int NCopy(wchar_t* d, size_t m, const wchar_t* s, size_t c) { return wcsncpy_s(d, m, s, c); }
    static int Cat(wchar_t* d, size_t m, const wchar_t* s) { return wcscat_s(d, m, s); }
    static int NCat(wchar_t* d, size_t m, const wchar_t* s, size_t c) { return wcsncat_s(d, m, s, c); }
    static wchar_t* Tok(wchar_t* t, const wchar_t* d, wchar_t** c) { return wcstok_s(t, d, c); }
};

/* An ASCII text in the character type of the test. */
template <typename CharT>
std::basic_string<CharT> Text(const char* ascii)
{
    std::basic_string<CharT> out;
    for (const char* p = ascii; *p != '\0'; ++p) {
        out.push_back(static_cast<CharT>(static_cast<unsigned char>(*p)));
    }
    return out;
}

/*
 * A 64-character buffer filled with 'x' and then with an initial text whose
 * '|' characters stand for terminators (so "ab|cd" holds two strings).
 */
template <typename CharT>
class ScratchBuffer {
public:
    static constexpr size_t kSize = 64;

    explicit ScratchBuffer(const char* init)
    {
        for (size_t i = 0; i < kSize; ++i) {
            data_[i] = CharT('x');
        }
        for (size_t i = 0; init[i] != '\0' && i < kSize; ++i) {
            data_[i] = init[i] == '|' ? CharT(0) : CharT(static_cast<unsigned char>(init[i]));
        }
        std::memcpy(first_, data_, sizeof(data_));
    }

    CharT* at(size_t offset) { return data_ + offset; }

    bool Untouched() const { return std::memcmp(first_, data_, sizeof(data_)) == 0; }

    /* Only the character at offset changed, and it is now the terminator. */
    bool ClearedAt(size_t offset) const
    {
        for (size_t i = 0; i < kSize; ++i) {
            CharT want = i == offset ? CharT(0) : first_[i];
            if (data_[i] != want) {
                return false;
            }
        }
        return true;
    }

    /* The string at offset. */
    std::basic_string<CharT> StringAt(size_t offset) const
    {
        std::basic_string<CharT> s;
        for (size_t i = offset; i < kSize && data_[i] != CharT(0); ++i) {
            s.push_back(data_[i]);
        }
        return s;
    }

private:
    CharT data_[kSize];
    CharT first_[kSize];
};

/* What a case expects of the destination. */
enum class DestIs { Untouched, Cleared, Holds };

#endif /* BOUNDED_TESTS_STRING_TEST_SUPPORT_H */

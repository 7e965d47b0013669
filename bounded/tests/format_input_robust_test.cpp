/*
 * Random formats and inputs through both engines, looking for reads or
 * writes outside the format, the input and the destinations (the test runs
 * under AddressSanitizer): every conversion suppressed; string fields only,
 * each with its capacity; number fields only, each into a 16-byte slot.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bounded/bounded.h"
#include "format_input_test_support.h"

namespace {

constexpr int kRounds = 6000;

class Random {
public:
    explicit Random(uint64_t seed) : rng_(seed) {}
    size_t Below(size_t n) { return static_cast<size_t>(rng_() % n); }
    char OneOf(const std::string& s) { return s[Below(s.size())]; }
    std::string Repeat(const std::string& s, size_t n)
    {
        std::string out;
        for (size_t i = 0; i < n; ++i) {
            out.push_back(OneOf(s));
        }
        return out;
    }

private:
    std::mt19937_64 rng_;
};

/* A conversion built from the pieces the parser knows. */
std::string Spec(Random& r, const std::string& letters, bool suppress, bool loneI = true)
{
    std::string s = "%";
    if (suppress) {
        s += "*";
    }
    if (r.Below(3) == 0) {
        s += std::to_string(r.Below(12));
    }
    static const char* const kSizes[] = {"", "", "h", "hh", "l", "ll", "L", "w", "I64", "I32", "I", "F", "N", "z"};
    std::string size = kSizes[r.Below(std::size(kSizes))];
    if (size == "I" && !loneI) {
        size.clear(); /* a lone 'I' is itself a 64-bit integer conversion */
    }
    s += size;
    char letter = r.OneOf(letters);
    s += letter;
    if (letter == '[') {
        s += r.Repeat("^]-ac z", r.Below(5));
        if (r.Below(5) != 0) {
            s += "]";
        }
    }
    return s;
}

std::string Input(Random& r)
{
    return r.Repeat(" \t\n0123456789abcxXeE+-.,]^%\xc3\xa9\xff", r.Below(24));
}

void Scan(bool wide, const std::string& input, const std::string& format, std::vector<void*>& slots)
{
    /* One call shape for all rounds: a fixed number of pointer slots. */
    ScanEither(wide, input, format, slots[0], slots[1], slots[2], slots[3], slots[4], slots[5], slots[6], slots[7]);
}

TEST(FormatInputRobustness, SuppressedConversions)
{
    Random r(0xfeed1);
    std::vector<void*> none(8, nullptr);
    for (int i = 0; i < kRounds; ++i) {
        std::string format;
        size_t pieces = 1 + r.Below(5);
        for (size_t k = 0; k < pieces; ++k) {
            format += r.Below(4) == 0 ? r.Repeat(" ,ax%", 1 + r.Below(2)) : Spec(r, "cs[diouxXpefgEGn%{qI", true);
        }
        Scan(i % 2 == 1, Input(r), format, none);
    }
}

TEST(FormatInputRobustness, StringFieldsWithCapacities)
{
    Random r(0xfeed2);
    for (int i = 0; i < kRounds; ++i) {
        /* buffer, capacity pairs: four fields at most */
        std::vector<std::vector<wchar_t>> buffers(4);
        std::vector<void*> slots(8);
        for (size_t k = 0; k < 4; ++k) {
            size_t capacity = r.Below(6);
            buffers[k].assign(capacity == 0 ? 1 : capacity, L'Q');
            slots[2 * k] = buffers[k].data();
            slots[2 * k + 1] = reinterpret_cast<void*>(capacity);
        }
        std::string format;
        size_t fields = 1 + r.Below(4);
        for (size_t k = 0; k < fields; ++k) {
            format += Spec(r, "cs[CS", false, false);
            if (r.Below(3) == 0) {
                format += " ";
            }
        }
        Scan(i % 2 == 1, Input(r), format, slots);
    }
}

TEST(FormatInputRobustness, NumberFields)
{
    Random r(0xfeed3);
    alignas(16) unsigned char slotBytes[8][16];
    std::vector<void*> slots(8);
    for (size_t k = 0; k < 8; ++k) {
        slots[k] = slotBytes[k];
    }
    for (int i = 0; i < kRounds; ++i) {
        std::string format;
        size_t fields = 1 + r.Below(8);
        for (size_t k = 0; k < fields; ++k) {
            format += Spec(r, "diouxXpefgEGn", false);
        }
        Scan(i % 2 == 1, Input(r), format, slots);
    }
}

}  // namespace

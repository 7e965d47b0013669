#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "bounded/bounded.h"
#include "guarded_buffer.h"

namespace {

using CopyFn = int (*)(void*, size_t, const void*, size_t);
using SetFn = int (*)(void*, size_t, int, size_t);

enum class Src { Separate, Null, SameAsDest, DestMinus1, DestPlus1, DestMinusCount };
enum class After { Untouched, Copied, Zeroed, GuardCopied };

struct CopyCase {
    const char* name;
    size_t destMax;
    size_t count;
    bool destNull;
    Src src;
    int code;
    After after;
};

/* Buffer size actually mapped for a case: capacities beyond any sane
   buffer are only ever written up to count bytes. */
size_t MappedSize(size_t destMax, size_t count)
{
    return destMax <= 4096 ? (destMax == 0 ? 1 : destMax) : (count == 0 ? 1 : count);
}

const unsigned char* SourceFor(Src kind, unsigned char* dest, size_t count,
                               const std::vector<unsigned char>& separate)
{
    switch (kind) {
    case Src::Separate: return separate.data();
    case Src::Null: return nullptr;
    case Src::SameAsDest: return dest;
    case Src::DestMinus1: return dest - 1;
    case Src::DestPlus1: return dest + 1;
    case Src::DestMinusCount: return dest - count;
    }
    return nullptr;
}

/* Runs one case against a guarded destination and checks code and bytes. */
void RunCopyCase(CopyFn fn, const CopyCase& c)
{
    SCOPED_TRACE(c.name);
    GuardedBuffer buf(MappedSize(c.destMax, c.count));
    std::vector<unsigned char> separate(c.count + 1);
    for (size_t i = 0; i < separate.size(); ++i) {
        separate[i] = static_cast<unsigned char>('a' + i % 26);
    }
    unsigned char* dest = c.destNull ? nullptr : buf.data();
    const unsigned char* src = SourceFor(c.src, buf.data(), c.count, separate);
    EXPECT_EQ(fn(dest, c.destMax, src, c.count), c.code);
    EXPECT_TRUE(buf.FrontIntact());
    switch (c.after) {
    case After::Untouched: EXPECT_TRUE(buf.AllBytesAre(GuardedBuffer::kFreshByte)); break;
    case After::Zeroed: EXPECT_TRUE(buf.AllBytesAre(0)); break;
    case After::GuardCopied:
        for (size_t i = 0; i < buf.size(); ++i) {
            EXPECT_EQ(buf.data()[i], i < c.count ? GuardedBuffer::kGuardByte : GuardedBuffer::kFreshByte);
        }
        break;
    case After::Copied:
        EXPECT_EQ(std::memcmp(buf.data(), separate.data(), c.count), 0);
        for (size_t i = c.count; i < buf.size(); ++i) {
            EXPECT_EQ(buf.data()[i], GuardedBuffer::kFreshByte);
        }
        break;
    }
}

const CopyCase kCopyCases[] = {
    {"plain copy", 10, 10, false, Src::Separate, SEC_EOK, After::Copied},
    {"short copy", 10, 3, false, Src::Separate, SEC_EOK, After::Copied},
    {"count 0", 10, 0, false, Src::Separate, SEC_EOK, After::Untouched},
    {"count 0 null src", 10, 0, false, Src::Null, SEC_EINVAL_AND_RESET, After::Zeroed},
    {"null src", 10, 4, false, Src::Null, SEC_EINVAL_AND_RESET, After::Zeroed},
    {"null dest", 10, 4, true, Src::Separate, SEC_EINVAL, After::Untouched},
    {"null dest and src", 10, 4, true, Src::Null, SEC_EINVAL, After::Untouched},
    {"dest is src", 10, 5, false, Src::SameAsDest, SEC_EOK, After::Untouched},
    {"dest is src+1", 10, 2, false, Src::DestMinus1, SEC_EOVERLAP_AND_RESET, After::Zeroed},
    {"src is dest+1", 10, 2, false, Src::DestPlus1, SEC_EOVERLAP_AND_RESET, After::Zeroed},
    {"adjacent below", 10, 4, false, Src::DestMinusCount, SEC_EOK, After::GuardCopied},
    {"count above destMax", 10, 11, false, Src::Separate, SEC_ERANGE_AND_RESET, After::Zeroed},
    {"count above destMax null src", 10, 11, false, Src::Null, SEC_EINVAL_AND_RESET, After::Zeroed},
    {"destMax 0", 0, 0, false, Src::Separate, SEC_ERANGE, After::Untouched},
    {"destMax 0 null dest", 0, 4, true, Src::Null, SEC_ERANGE, After::Untouched},
    {"destMax above limit", 0x80000000UL, 16, false, Src::Separate, SEC_ERANGE, After::Untouched},
    {"destMax at limit", 0x7FFFFFFFUL, 16, false, Src::Separate, SEC_EOK, After::Copied},
    {"long copy", 300, 300, false, Src::Separate, SEC_EOK, After::Copied},
};

struct NamedCopy {
    const char* name;
    CopyFn fn;
    bool boundsCapacityOnSuccess;
};

void PrintTo(const NamedCopy& p, std::ostream* os) { *os << p.name; }

class CopyFunctions : public ::testing::TestWithParam<NamedCopy> {};

TEST_P(CopyFunctions, CheckOrderAndDestinationState)
{
    for (CopyCase c : kCopyCases) {
        if (!GetParam().boundsCapacityOnSuccess && c.destMax > 0x7FFFFFFFUL) {
            c.code = SEC_EOK;
            c.after = After::Copied;
        }
        RunCopyCase(GetParam().fn, c);
    }
}

TEST_P(CopyFunctions, EveryLengthAndAlignmentOfShortCopies)
{
    unsigned char src[80];
    for (size_t i = 0; i < sizeof src; ++i) {
        src[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    for (size_t count = 1; count <= 72; ++count) {
        for (size_t shift = 0; shift < 9; ++shift) {
            GuardedBuffer buf(count);
            ASSERT_EQ(GetParam().fn(buf.data(), count, src + shift % 8, count), SEC_EOK);
            ASSERT_EQ(std::memcmp(buf.data(), src + shift % 8, count), 0) << count << " " << shift;
            ASSERT_TRUE(buf.FrontIntact());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Memory, CopyFunctions,
                         ::testing::Values(NamedCopy{"memcpy_s", memcpy_s, true},
                                           NamedCopy{"memcpy_sOptAsm", memcpy_sOptAsm, true},
                                           NamedCopy{"memcpy_sOptTc", memcpy_sOptTc, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemcpyTuned, OnlyTcAcceptsCapacityAboveLimitOnSuccessPath)
{
    unsigned char src[16];
    unsigned char dest[16] = {};
    std::memset(src, 'x', sizeof src);
    EXPECT_EQ(memcpy_sOptTc(dest, 0x80000000UL, src, 16), SEC_EOK);
    EXPECT_EQ(std::memcmp(dest, src, 16), 0);
    std::memset(dest, 0, sizeof dest);
    EXPECT_EQ(memcpy_s(dest, 0x80000000UL, src, 16), SEC_ERANGE);
    EXPECT_EQ(memcpy_sOptAsm(dest, 0x80000000UL, src, 16), SEC_ERANGE);
    EXPECT_EQ(dest[0], 0);
    /* Off the success path the limit still holds for the Tc variant. */
    EXPECT_EQ(memcpy_sOptTc(dest, 0x80000000UL, nullptr, 16), SEC_ERANGE);
}

TEST(Memmove, CheckOrderAndOverlappingMoves)
{
    struct Case {
        const char* name;
        size_t destMax;
        size_t count;
        bool destNull;
        bool srcNull;
        int code;
    };
    const Case cases[] = {
        {"destMax 0", 0, 0, false, false, SEC_ERANGE},
        {"destMax above limit", 0x80000000UL, 1, false, false, SEC_ERANGE},
        {"null dest", 8, 1, true, false, SEC_EINVAL},
        {"null src", 8, 1, false, true, SEC_EINVAL_AND_RESET},
        {"count above destMax", 8, 9, false, false, SEC_ERANGE_AND_RESET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedBuffer buf(8);
        const char* src = "0123456789";
        EXPECT_EQ(memmove_s(c.destNull ? nullptr : buf.data(), c.destMax, c.srcNull ? nullptr : src, c.count),
                  c.code);
        EXPECT_TRUE(buf.FrontIntact());
        if (c.code > 128) {
            EXPECT_TRUE(buf.AllBytesAre(0));
        } else {
            EXPECT_TRUE(buf.AllBytesAre(GuardedBuffer::kFreshByte));
        }
    }
    char text[] = "abcdefghij";
    EXPECT_EQ(memmove_s(text + 2, 8, text, 6), SEC_EOK);
    EXPECT_STREQ(text, "ababcdefij");
    EXPECT_EQ(memmove_s(text, 10, text + 3, 5), SEC_EOK);
    EXPECT_STREQ(text, "bcdefdefij");
    EXPECT_EQ(memmove_s(text, 10, text, 5), SEC_EOK);
    EXPECT_EQ(memmove_s(text, 10, text + 1, 0), SEC_EOK);
    EXPECT_STREQ(text, "bcdefdefij");
}

struct NamedSet {
    const char* name;
    SetFn fn;
    bool boundsCapacityOnSuccess;
};

void PrintTo(const NamedSet& p, std::ostream* os) { *os << p.name; }

class SetFunctions : public ::testing::TestWithParam<NamedSet> {};

TEST_P(SetFunctions, CheckOrderAndDestinationState)
{
    struct Case {
        const char* name;
        size_t destMax;
        size_t count;
        bool destNull;
        int code;
        size_t filled; /* leading bytes that hold 'A' afterwards */
    };
    const Case cases[] = {
        {"fill part", 8, 5, false, SEC_EOK, 5},
        {"fill all", 8, 8, false, SEC_EOK, 8},
        {"count above destMax fills all", 8, 12, false, SEC_ERANGE_AND_RESET, 8},
        {"destMax 0 count 0", 0, 0, false, SEC_EOK, 0},
        {"destMax 0 count 1", 0, 1, false, SEC_ERANGE, 0},
        {"null dest", 8, 4, true, SEC_EINVAL, 0},
        {"null dest destMax 0", 0, 0, true, SEC_ERANGE, 0},
        {"destMax above limit", 0x80000000UL, 64, false, SEC_ERANGE, 0},
        {"destMax above limit count above", 0x80000000UL, 0x80000001UL, false, SEC_ERANGE, 0},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        if (!GetParam().boundsCapacityOnSuccess && c.destMax > 0x7FFFFFFFUL && c.count <= c.destMax) {
            c.code = SEC_EOK;
            c.filled = c.count;
        }
        GuardedBuffer buf(c.destMax != 0 && c.destMax <= 4096 ? c.destMax : 64);
        EXPECT_EQ(GetParam().fn(c.destNull ? nullptr : buf.data(), c.destMax, 'A', c.count), c.code);
        EXPECT_TRUE(buf.FrontIntact());
        for (size_t i = 0; i < buf.size(); ++i) {
            EXPECT_EQ(buf.data()[i], i < c.filled ? 'A' : GuardedBuffer::kFreshByte) << i;
        }
    }
}

TEST_P(SetFunctions, EveryLengthAlignmentAndByteOfShortFills)
{
    const int values[] = {0, 0xFF, 'q', 0x1234 /* only the low byte counts */};
    for (int v : values) {
        for (size_t count = 1; count <= 40; ++count) {
            for (size_t shift = 0; shift < 8; ++shift) {
                GuardedBuffer buf(count + shift);
                ASSERT_EQ(GetParam().fn(buf.data() + shift, count, v, count), SEC_EOK);
                for (size_t i = 0; i < buf.size(); ++i) {
                    unsigned char want = i < shift ? GuardedBuffer::kFreshByte : static_cast<unsigned char>(v);
                    ASSERT_EQ(buf.data()[i], want) << count << " " << shift << " " << i;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Memory, SetFunctions,
                         ::testing::Values(NamedSet{"memset_s", memset_s, true},
                                           NamedSet{"memset_sOptAsm", memset_sOptAsm, true},
                                           NamedSet{"memset_sOptTc", memset_sOptTc, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemsetTuned, OnlyTcAcceptsCapacityAboveLimitOnSuccessPath)
{
    unsigned char dest[16] = {};
    EXPECT_EQ(memset_sOptTc(dest, 0x80000000UL, 'z', 16), SEC_EOK);
    EXPECT_EQ(dest[15], 'z');
    EXPECT_EQ(memset_s(dest, 0x80000000UL, 'y', 16), SEC_ERANGE);
    EXPECT_EQ(memset_sOptAsm(dest, 0x80000000UL, 'y', 16), SEC_ERANGE);
    EXPECT_EQ(memset_sOptTc(nullptr, 0x80000000UL, 'y', 16), SEC_ERANGE);
    EXPECT_EQ(dest[0], 'z');
}

using WideFn = int (*)(wchar_t*, size_t, const wchar_t*, size_t);

struct NamedWide {
    const char* name;
    WideFn fn;
};

void PrintTo(const NamedWide& p, std::ostream* os) { *os << p.name; }

class WideFunctions : public ::testing::TestWithParam<NamedWide> {};

TEST_P(WideFunctions, SizesInWideCharacters)
{
    WideFn fn = GetParam().fn;
    const wchar_t src[] = L"abcdefgh";
    struct Case {
        const char* name;
        size_t destMax;
        size_t count;
        bool destNull;
        bool srcNull;
        int code;
        bool zeroed;
    };
    const Case cases[] = {
        {"copy", 4, 4, false, false, SEC_EOK, false},
        {"null dest count above", 4, 5, true, false, SEC_ERANGE, false},
        {"count above", 4, 5, false, false, SEC_ERANGE_AND_RESET, true},
        {"null dest", 4, 3, true, false, SEC_EINVAL, false},
        {"null src", 4, 3, false, true, SEC_EINVAL_AND_RESET, true},
        {"destMax above limit", 0x20000000UL, 1, false, false, SEC_ERANGE, false},
        {"destMax 0", 0, 0, false, false, SEC_ERANGE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedBuffer buf(4 * sizeof(wchar_t));
        EXPECT_EQ(fn(c.destNull ? nullptr : buf.wide(), c.destMax, c.srcNull ? nullptr : src, c.count), c.code);
        EXPECT_TRUE(buf.FrontIntact());
        if (c.zeroed) {
            EXPECT_TRUE(buf.AllBytesAre(0));
        } else if (c.code == SEC_EOK) {
            EXPECT_EQ(std::wmemcmp(buf.wide(), src, c.count), 0);
        } else {
            EXPECT_TRUE(buf.AllBytesAre(GuardedBuffer::kFreshByte));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Memory, WideFunctions,
                         ::testing::Values(NamedWide{"wmemcpy_s", wmemcpy_s}, NamedWide{"wmemmove_s", wmemmove_s}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Wmemmove, OverlapAllowedWmemcpyRefuses)
{
    wchar_t text[] = L"abcdef";
    EXPECT_EQ(wmemmove_s(text + 1, 5, text, 4), SEC_EOK);
    EXPECT_STREQ(text, L"aabcdf");
    EXPECT_EQ(wmemcpy_s(text + 1, 5, text, 4), SEC_EOVERLAP_AND_RESET);
    EXPECT_EQ(text[0], L'a');
    EXPECT_EQ(std::wmemcmp(text + 1, L"\0\0\0\0\0", 5), 0);
}

}  // namespace

/*
 * Computes the operators of a condition in place: the result replaces the left or only operand,
 * and the functions share no state. Values are stored signed but mostly worked on as raw 64-bit
 * patterns, so one computation serves both signednesses. The isUnsigned flag matters where the
 * patterns alone do not decide: in division, remainder and ordering. Division and remainder report
 * a zero divisor through their return value, which the caller has to check before using the left
 * operand.
 */
#include "expr/ExprArithmetic.h"

#include <limits>

namespace ExprArithmetic {

namespace {

// A negative value maps to itself plus 2^64, so -1 becomes 2^64-1.
std::uint64_t Bits(const NumberInfo& n)
{
    return static_cast<std::uint64_t>(n.value);
}

// uint64_t to int64_t is modular since C++20.
void SetBits(NumberInfo& n, std::uint64_t bits)
{
    n.value = static_cast<std::int64_t>(bits);
}

// Clearing the flag matters to the next operator: in (1u == 1) > -1 the left side is a signed 1,
// so the comparison is true, while an unsigned one would turn -1 into 2^64-1.
void SetTruth(NumberInfo& n, bool truth)
{
    n.value = truth ? 1 : 0;
    n.isUnsigned = false;
}

bool EitherUnsigned(const NumberInfo& left, const NumberInfo& right)
{
    return left.isUnsigned || right.isUnsigned;
}

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

}  // namespace

void Add(NumberInfo& left, const NumberInfo& right)
{
    SetBits(left, Bits(left) + Bits(right));
    left.isUnsigned = EitherUnsigned(left, right);
}

void Subtract(NumberInfo& left, const NumberInfo& right)
{
    SetBits(left, Bits(left) - Bits(right));
    left.isUnsigned = EitherUnsigned(left, right);
}

void Multiply(NumberInfo& left, const NumberInfo& right)
{
    SetBits(left, Bits(left) * Bits(right));
    left.isUnsigned = EitherUnsigned(left, right);
}

bool Divide(NumberInfo& left, const NumberInfo& right)
{
    if (right.value == 0) {
        return false;
    }
    // Tested before the -1 case, since with either flag set a stored -1 is the divisor 2^64-1.
    // Signed division truncates toward zero: -7 / 2 is -3.
    if (EitherUnsigned(left, right)) {
        SetBits(left, Bits(left) / Bits(right));
        left.isUnsigned = true;
    } else if (right.value == -1) {
        // The only signed quotient that does not fit: INT64_MIN / -1 wraps
        // to INT64_MIN, as the negation does.
        SetBits(left, 0 - Bits(left));
    } else {
        left.value = left.value / right.value;
    }
    return true;
}

bool Remainder(NumberInfo& left, const NumberInfo& right)
{
    if (right.value == 0) {
        return false;
    }
    if (EitherUnsigned(left, right)) {
        SetBits(left, Bits(left) % Bits(right));
        left.isUnsigned = true;
    } else if (right.value == -1) {
        left.value = 0;  // also for INT64_MIN, whose quotient does not fit
    } else {
        left.value = left.value % right.value;
    }
    return true;
}

void ShiftLeft(NumberInfo& left, const NumberInfo& right)
{
    // The mask keeps the count within 0 to 63, as C++ leaves larger shifts undefined: 1 << 65
    // gives 2.
    SetBits(left, Bits(left) << (Bits(right) & 63));
}

void ShiftRight(NumberInfo& left, const NumberInfo& right)
{
    // Shifting the unsigned pattern brings in zeros, so -8 >> 1 is 2^63-4 and not -4.
    SetBits(left, Bits(left) >> (Bits(right) & 63));
}

void BitAnd(NumberInfo& left, const NumberInfo& right)
{
    SetBits(left, Bits(left) & Bits(right));
    left.isUnsigned = EitherUnsigned(left, right);
}

void BitOr(NumberInfo& left, const NumberInfo& right)
{
    SetBits(left, Bits(left) | Bits(right));
    left.isUnsigned = EitherUnsigned(left, right);
}

void BitXor(NumberInfo& left, const NumberInfo& right)
{
    SetBits(left, Bits(left) ^ Bits(right));
    left.isUnsigned = EitherUnsigned(left, right);
}

void Equal(NumberInfo& left, const NumberInfo& right, bool wantEqual)
{
    SetTruth(left, (Bits(left) == Bits(right)) == wantEqual);
}

// With one flag set, -1 < 1 is false, because -1 counts as 2^64-1.
void Less(NumberInfo& left, const NumberInfo& right, bool orEqual)
{
    bool less;
    bool equal = Bits(left) == Bits(right);
    if (EitherUnsigned(left, right)) {
        less = Bits(left) < Bits(right);
    } else {
        less = left.value < right.value;
    }
    SetTruth(left, less || (orEqual && equal));
}

void Greater(NumberInfo& left, const NumberInfo& right, bool orEqual)
{
    // Works on a copy because right is const and left is still needed as the second operand of
    // Less; a > b is computed as b < a.
    NumberInfo swapped = right;
    Less(swapped, left, orEqual);
    left = swapped;
}

void LogicalAnd(NumberInfo& left, const NumberInfo& right)
{
    SetTruth(left, left.value != 0 && right.value != 0);
}

void LogicalOr(NumberInfo& left, const NumberInfo& right)
{
    SetTruth(left, left.value != 0 || right.value != 0);
}

void Negate(NumberInfo& number)
{
    static_assert(static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(kMin)) == kMin);
    SetBits(number, 0 - Bits(number));
}

void Complement(NumberInfo& number)
{
    SetBits(number, ~Bits(number));
}

void LogicalNot(NumberInfo& number)
{
    SetTruth(number, number.value == 0);
}

}  // namespace ExprArithmetic

/*
 * The arithmetic of "#if" operands: 64-bit two's-complement values that wrap
 * modulo 2^64, with C's rule that an operation is unsigned when one of its
 * operands is. Everything is computed on uint64_t, so no operation can
 * overflow a signed type or trap; the signed paths (division, remainder,
 * comparison) are spelled out.
 */
#ifndef DIVUVAZOV_EXPRARITHMETIC_H
#define DIVUVAZOV_EXPRARITHMETIC_H

#include <cstdint>

#include "lex/NumberInfo.h"

namespace ExprArithmetic {

using Divuvazov::NumberInfo;

// Binary operators that combine right into left; the unsigned flag follows
// the usual arithmetic conversions unless noted.
void Add(NumberInfo& left, const NumberInfo& right);
void Subtract(NumberInfo& left, const NumberInfo& right);
void Multiply(NumberInfo& left, const NumberInfo& right);
// false (left unchanged) when right is 0. INT64_MIN / -1 is INT64_MIN and
// INT64_MIN % -1 is 0.
bool Divide(NumberInfo& left, const NumberInfo& right);
bool Remainder(NumberInfo& left, const NumberInfo& right);
// Shift counts are taken modulo 64; ">>" fills with zero bits, also for a
// signed left operand. The result keeps left's flag.
void ShiftLeft(NumberInfo& left, const NumberInfo& right);
void ShiftRight(NumberInfo& left, const NumberInfo& right);
void BitAnd(NumberInfo& left, const NumberInfo& right);
void BitOr(NumberInfo& left, const NumberInfo& right);
void BitXor(NumberInfo& left, const NumberInfo& right);

// Comparisons give a signed 0 or 1; "<" and the like compare unsigned when
// either flag is set.
void Equal(NumberInfo& left, const NumberInfo& right, bool wantEqual);
void Less(NumberInfo& left, const NumberInfo& right, bool orEqual);
void Greater(NumberInfo& left, const NumberInfo& right, bool orEqual);
void LogicalAnd(NumberInfo& left, const NumberInfo& right);
void LogicalOr(NumberInfo& left, const NumberInfo& right);

// Prefix operators.
void Negate(NumberInfo& number);
void Complement(NumberInfo& number);
void LogicalNot(NumberInfo& number);

}  // namespace ExprArithmetic

#endif /* DIVUVAZOV_EXPRARITHMETIC_H */

/*
 * Numbers: integer constants with their value, floating constants without
 * one, and digit separators (10'000, 0x7FFF'FFFF), which continue the
 * number instead of opening a character constant.
 */
#include "lex/CharRules.h"
#include "lex/DigitsScanner.h"
#include "lex/PpNumberRules.h"
#include "lex/TokenScanner.h"

bool TokenScanner::IsNameChar(unsigned char c)
{
    return LexRules::IsIdentifierChar(c) || LexRules::IsUtf8Byte(c);
}

bool TokenScanner::AtDigitSeparator() const
{
    // Here a digit or letter must follow: an "_" after the apostrophe ends
    // the number.
    if (InputEmpty() || Current() != '\'') {
        return false;
    }
    const int next = PeekNext();
    return next >= 0 && LexRules::IsLetterOrDigit(static_cast<unsigned char>(next));
}

int TokenScanner::ParseNumber()
{
    ScannerHandle* handle = io->scannerHandle;
    // The radix that digits after a separator continue in, from the prefix.
    std::uint32_t radix = 10;
    if (Current() == '0') {
        const int next = PeekNext();
        radix = (next == 'x' || next == 'X') ? 16 : (next == 'b' || next == 'B') ? 2 : 8;
    }
    numberInfo = Divuvazov::NumberInfo();
    if ((flags & FLAG_NUMBER_SPELLING) != 0) {
        unsigned char bytes[256];
        const std::size_t seen = handle->PeekBytes(bytes, sizeof bytes);
        numberSpelling.assign(reinterpret_cast<const char*>(bytes), LexRules::PpNumberLength(bytes, seen));
        // Decimal digits alone are read by their spelling (its reader takes
        // the value): digits that no integer type holds are no failure
        // there, as gcc takes "#line 99999999999999999999".
        if (numberSpelling.find_first_not_of("0123456789'") == std::string::npos) {
            for (std::size_t i = 0; i < numberSpelling.size(); ++i) {
                Consume();
            }
            curToken = Divuvazov::TOKEN_NUMBER;
            numberTouchesNext = !InputEmpty() && IsNameChar(Current());
            return STEP_DONE;
        }
    }
    bool isInteger = true;
    if (DigitsScanner::ParseDigit(handle, numberInfo.value, numberInfo.isUnsigned, isInteger) != 0) {
        return STEP_ERROR;
    }
    if (AtDigitSeparator()) {
        if (isInteger) {
            if (ParseNumberSeparated(radix, isInteger) != 0) {
                return STEP_ERROR;
            }
        } else {
            ParseNumberTail();
        }
    }
    curToken = isInteger ? Divuvazov::TOKEN_NUMBER : Divuvazov::TOKEN_OTHER;
    numberTouchesNext = !InputEmpty() && IsNameChar(Current());
    return STEP_DONE;
}

int TokenScanner::ParseNumberSeparated(std::uint32_t radix, bool& isInteger)
{
    ScannerHandle* handle = io->scannerHandle;
    std::uint64_t accumulator = static_cast<std::uint64_t>(numberInfo.value);
    bool overflow = false;
    std::vector<unsigned char> floatText;
    // The digit loop of the number scanner, taken up again after each separator.
    while (AtDigitSeparator()) {
        Consume();
        while (!InputEmpty()) {
            const unsigned char c = Current();
            const int type = DigitsScanner::GetDigCharType(c);
            if (type == 1 || type == 2) {
                // An exponent "p" or a ".": the constant is floating.
                isInteger = false;
                if (DigitsScanner::ParseFloat(handle, floatText, radix == 16, false, type == 1) != 0) {
                    return -1;
                }
                if (AtDigitSeparator()) {
                    ParseNumberTail();
                }
                return 0;
            }
            if (type == 3 || (radix == 10 && LexRules::IsHexLetter(c) && c != 'e' && c != 'E' && c != 'f' && c != 'F')) {
                break;
            }
            std::uint32_t digit = 0;
            const int read = DigitsScanner::ParseDigChar(handle, radix, isInteger, digit);
            if (read != 1) {
                // An error, or an exponent "e" or suffix "f" made it floating.
                if (read == 0 && AtDigitSeparator()) {
                    ParseNumberTail();
                }
                return read < 0 ? -1 : 0;
            }
            DigitsScanner::NumberAppend(radix, digit, accumulator, overflow);
        }
    }
    std::uint32_t suffix = 0;
    if (DigitsScanner::ParseDigitSuffix(handle, suffix) != 0) {
        return -1;
    }
    return DigitsScanner::ParseDigitDone(handle, accumulator, overflow, isInteger, suffix, numberInfo.isUnsigned,
                                         numberInfo.value);
}

void TokenScanner::ParseNumberTail()
{
    // What a floating constant still has after a separator: digits, letters,
    // dots, further separators and the sign of an exponent.
    unsigned char previous = 0;
    while (!InputEmpty()) {
        const unsigned char c = Current();
        if (c == '\'' ? !AtDigitSeparator() : !LexRules::ContinuesPpNumber(previous, c)) {
            return;
        }
        previous = c;
        Consume();
    }
}

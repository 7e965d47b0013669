/*
 * The failures of recipe_loom. Every failure is thrown as a MakeError (or a
 * class derived from it) and caught once, at the entry, which prints the
 * outcome line that the failure's kind selects and exits:
 *   MakeFileNotFound, TargetNotFound, TooManyProcesses   named outcome lines
 *   MakeScanException                                    generic outcome with its text
 *   ExpansionError, NestingTooDeep, other MakeError      generic outcome with its text
 * what() is the message the failure was created with.
 */
#ifndef RECIPE_LOOM_BASE_MAKE_EXCEPTION_H
#define RECIPE_LOOM_BASE_MAKE_EXCEPTION_H

#include <stdexcept>
#include <string>

namespace recipe_loom {

class MakeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure found while reading or running makefiles; the base of the
// three named outcomes.
class MakeScanException : public MakeError {
public:
    using MakeError::MakeError;
};

class MakeFileNotFound : public MakeScanException {
public:
    using MakeScanException::MakeScanException;
};

class TargetNotFound : public MakeScanException {
public:
    using MakeScanException::MakeScanException;
};

class TooManyProcesses : public MakeScanException {
public:
    using MakeScanException::MakeScanException;
};

// A variable's value could not be expanded; carries the innermost failure's text.
class ExpansionError : public MakeError {
public:
    using MakeError::MakeError;
};

// The interpreter's calls nested deeper than the limit (base/nesting_guard.h).
class NestingTooDeep : public MakeError {
public:
    NestingTooDeep() : MakeError("maximum nesting depth of 15000 levels exceeded") {}
};

}  // namespace recipe_loom

#endif

/*
 * The entries of a scanner handle's if-stack, one per open conditional
 * group, as the conditional directives in taken text and the skipping of
 * groups not taken push and read them: which group of its block is being
 * read, and whether the block's "#else" has come, after which an "#elif" or
 * another "#else" is an error.
 */
#ifndef DIVUVAZOV_CONDIFSTACK_H
#define DIVUVAZOV_CONDIFSTACK_H

#include <cstdint>

namespace CondIfStack {

constexpr std::uint64_t IF_GUARD_GROUP = 0;       // the taken group of a file's include guard
constexpr std::uint64_t IF_ELSE_AFTER_TAKEN = 1;  // the "#else" group, skipped: a group before was taken
constexpr std::uint64_t IF_OPEN_GROUP = 2;        // a taken group, or one skipped while none was taken
constexpr std::uint64_t IF_AFTER_TAKEN = 3;       // skipped from an "#elif" after a taken group on
constexpr std::uint64_t IF_ELSE_TAKEN = 4;        // the "#else" group, taken
constexpr std::uint64_t IF_NESTED_AFTER_ELSE = 5; // a group nested in skipped text, after its "#else"

// The block's "#else" has come.
constexpr bool AfterElse(std::uint64_t entry)
{
    return entry == IF_ELSE_AFTER_TAKEN || entry == IF_ELSE_TAKEN || entry == IF_NESTED_AFTER_ELSE;
}

}  // namespace CondIfStack

#endif /* DIVUVAZOV_CONDIFSTACK_H */

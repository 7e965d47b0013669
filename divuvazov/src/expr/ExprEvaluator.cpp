/*
 * Evaluates the constant expression of a preprocessor condition while reading it token by token,
 * giving one integer value and, beside it, what the expression is worth on each platform.
 * EvaluateConstantExpression prepares the token source and the platform bits, reads the first
 * token, then descends through the comma, "?:", the two-operand levels and the unary and primary
 * operands. Functions that read an operand are entered with its first token current and leave the
 * token after it current; a nonzero return is a fault and ends the evaluation. The recursion
 * shares its counters and pointers through ExprEvaluatorInfo, and scope objects restore them on
 * the way out.
 */
#include "expr/ExprEvaluator.h"

#include <cstdint>
#include <string>
#include <type_traits>

#include "base/DivuvazovLog.h"
#include "expr/ConditionPlatformBits.h"
#include "expr/DefinitionValues.h"
#include "expr/ExprArithmetic.h"
#include "expr/ExprTokenScannerSource.h"
#include "expr/ExprTokenSource.h"
#include "expr/OperandPlatforms.h"
#include "macro/HasOperator.h"
#include "macro/IdentifyLogger.h"
#include "lex/TokenScanner.h"

using Divuvazov::ExprEvaluatorInfo;
using Divuvazov::ExprOperand;
using Divuvazov::OperandPlatforms;

// A fault of the expression: an ERROR that fails the directive, or a
// WARNING where nothing uses the expression's value (ExprEvaluatorInfo).
#define EXPR_FAULT(info, ...)                                                                                \
    do {                                                                                                     \
        if (!(info).quiet) {                                                                                 \
            DIVUVAZOV_LOG_AT((info).valueUnused ? "WARNING" : "ERROR", __FILE__, __func__, __LINE__,         \
                             __VA_ARGS__);                                                                   \
        }                                                                                                    \
    } while (0)


namespace {

// The TokenType numbers the grammar looks at.
enum ExprToken : std::uint32_t {
    // These values are compared directly with what GetCurToken returns, so they have to stay equal
    // to the tokenizer's own numbers. Gaps in the sequence are numbers that the grammar here does
    // not test for.
    TOKEN_PLUS = 1,
    TOKEN_MINUS = 2,
    TOKEN_STAR = 3,
    TOKEN_SLASH = 4,
    TOKEN_PERCENT = 5,
    TOKEN_NOT = 6,
    TOKEN_AMP = 7,
    TOKEN_BAR = 8,
    TOKEN_CARET = 9,
    TOKEN_ANDAND = 10,
    TOKEN_OROR = 11,
    TOKEN_LT = 12,
    TOKEN_LE = 13,
    TOKEN_GT = 14,
    TOKEN_GE = 15,
    TOKEN_EQ = 16,
    TOKEN_NE = 17,
    TOKEN_SHL = 18,
    TOKEN_SHR = 19,
    TOKEN_TILDE = 22,
    TOKEN_LPAREN = 24,
    TOKEN_RPAREN = 25,
    TOKEN_QUESTION = 26,
    TOKEN_COLON = 28,
    TOKEN_COMMA = 29,
    TOKEN_NUMBER = 30,
    TOKEN_IDENTIFIER = 31,
};

// Precedence of the two-operand operators from "||" to "*", lowest first.
enum BinaryLevel : int {
    // The order is arithmetic, not just naming: RightOperand asks for level + 1, and EvaluateLevel
    // stops at an operator whose level is below its minimum. A new level has to be inserted at its
    // place in the precedence order.
    LEVEL_OROR,
    LEVEL_ANDAND,
    LEVEL_OR,
    LEVEL_XOR,
    LEVEL_AND,
    LEVEL_EQUALITY,
    LEVEL_RELATIONAL,
    LEVEL_SHIFT,
    LEVEL_ADDITIVE,
    LEVEL_MULTIPLICATIVE,
};

// Dereferences without a check; EvaluateConstantExpression refuses a null tokenSource before any
// grammar function runs.
ExprTokenSource& Source(ExprEvaluatorInfo& info)
{
    return *info.tokenSource;
}

// The current token is the grammar's single token of lookahead: looking at it consumes nothing, so
// a level that does not know it can return and leave it to its caller.
std::uint32_t Current(ExprEvaluatorInfo& info)
{
    return info.tokenSource->GetCurToken();
}

// Moves the lookahead on by one token, with macro expansion. Operands of "defined" in a file are
// read with ParseNextTokenWithoutExpand instead.
int Next(ExprEvaluatorInfo& info)
{
    return info.tokenSource->ParseNextToken();
}

// Holds one level of nesting while a nested operand is evaluated.
class NestingGuard {
public:
    // TooDeep has to be asked before the guard is built, since the guard itself does not test the
    // limit. The destructor gives the level back on error returns too, so siblings do not add up:
    // "(1) + (2)" reaches depth 1 twice, "((1))" reaches 2.
    explicit NestingGuard(ExprEvaluatorInfo& info) : info_(info) { ++info_.depth; }
    ~NestingGuard() { --info_.depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    ExprEvaluatorInfo& info_;
};

// Depth counts levels already open, so with ">=" exactly MAX_NESTING_DEPTH levels can be open and
// the next one is refused. This bounds the recursion, and with it the stack, for input such as a
// long run of "(" or "!".
bool TooDeep(const ExprEvaluatorInfo& info)
{
    return info.depth >= ExprEvaluator::MAX_NESTING_DEPTH;
}

// Counts an operand whose value is not used while it is evaluated: the
// right operand of "&&" after 0 and of "||" after a value that is not 0, the
// arm of "?:" that the condition does not choose.
class UnusedOperand {
public:
    // A count rather than a flag, because unused operands nest: in "0 && (1 || 2 / 0)" the right
    // side of "&&" raises it to 1 and that of "||" to 2, and leaving the inner one must still
    // leave 1.
    UnusedOperand(ExprEvaluatorInfo& info, bool unused) : info_(info), unused_(unused)
    {
        info_.unusedDepth += unused_ ? 1 : 0;
    }
    // Goes by the saved flag, not by the left value again: LogicalOr and LogicalAnd store their
    // result in left before this runs, and a fresh test could then undo a count that was not made.
    ~UnusedOperand() { info_.unusedDepth -= unused_ ? 1 : 0; }
    UnusedOperand(const UnusedOperand&) = delete;
    UnusedOperand& operator=(const UnusedOperand&) = delete;

private:
    ExprEvaluatorInfo& info_;
    bool unused_;
};

// The platform bits of the condition, gathered for the whole evaluation
// over the numbers of the tokens it reads, with the values of the texts of
// definitions (the caller's valuer, or one for this condition); the
// evaluation's pointer to them goes with them on every way out.
class ConditionBitsScope {
public:
    // Dereferences identifyLogger and hands tokenSource on, so it has to be built after
    // TokenSourceScope has filled in the source and after the null checks in
    // EvaluateConstantExpression.
    explicit ConditionBitsScope(ExprEvaluatorInfo& info)
        : info_(info), ownValuer_(*info.identifyLogger),
          bits_(*info.identifyLogger, info.tokenSource, info.valuer != nullptr ? info.valuer : &ownValuer_)
    {
        info_.conditionBits = &bits_;
    }
    ~ConditionBitsScope() { info_.conditionBits = nullptr; }
    ConditionBitsScope(const ConditionBitsScope&) = delete;
    ConditionBitsScope& operator=(const ConditionBitsScope&) = delete;

private:
    ExprEvaluatorInfo& info_;
    // Declared before bits_ because bits_ may be given its address: members are built in the order
    // of declaration and destroyed in reverse, so the valuer outlives its user.
    Divuvazov::DefinitionValues ownValuer_;
    ConditionPlatformBits bits_;
};

// Counts one "!" while its operand is evaluated, on every way out.
class NotCounter {
public:
    // The count goes up in the constructor so that it already stands while the token after the "!"
    // is read; several "!" in a row add up, "!!X" reading X with a count 2 higher.
    explicit NotCounter(ExprEvaluatorInfo& info) : info_(info) { ++info_.negations; }
    ~NotCounter() { --info_.negations; }
    NotCounter(const NotCounter&) = delete;
    NotCounter& operator=(const NotCounter&) = delete;

private:
    ExprEvaluatorInfo& info_;
};


// Reads the tokens of a "#if" line from the tokenizer unless the context
// brings its own source, and keeps the tokenizer in directive-line mode, so
// that the search for a macro's "(" stops at the end of the line.
class TokenSourceScope {
public:
    // The adapter is built even when the caller has a source of its own, but is then not
    // installed. As a member it lives as long as this scope, which covers the whole evaluation
    // that points to it.
    explicit TokenSourceScope(ExprEvaluatorInfo& info)
        : info_(info), adapter_(info.tokenScanner, info.identifyLogger, info.observer)
    {
        // With neither a source nor a tokenizer, tokenSource stays null, and
        // EvaluateConstantExpression reports that after this constructor.
        if (info_.tokenSource == nullptr && info_.tokenScanner != nullptr) {
            info_.tokenSource = &adapter_;
            installed_ = true;
            wasDirectiveLine_ = info_.tokenScanner->IsDirectiveLine();
            info_.tokenScanner->SetFlagDirectiveLine(true);
        }
    }
    ~TokenSourceScope()
    {
        // Undoes just what this scope did: a source brought by the caller stays in place, and the
        // tokenizer returns to the mode it had before, which may already have been directive-line
        // mode. Clearing the pointer keeps info from referring to the adapter once it is gone.
        if (installed_) {
            info_.tokenScanner->SetFlagDirectiveLine(wasDirectiveLine_);
            info_.tokenSource = nullptr;
        }
    }
    TokenSourceScope(const TokenSourceScope&) = delete;
    TokenSourceScope& operator=(const TokenSourceScope&) = delete;

private:
    ExprEvaluatorInfo& info_;
    ExprTokenScannerSource adapter_;
    bool installed_ = false;
    bool wasDirectiveLine_ = false;
};

// Declared early because the recursion is mutual: the combine functions below read their right
// operand through EvaluateLevel, which in turn calls them through the operator table.
int EvaluateLevel(ExprEvaluatorInfo& info, ExprOperand& number, int minLevel);

// What the names looked up since the last operand took its own decide of
// the operand that is being read, over what it is worth by itself.
OperandPlatforms TakePending(ExprEvaluatorInfo& info, OperandPlatforms own)
{
    // Outside a ConditionBitsScope there are no pending decisions, and the operand keeps its own
    // values.
    if (info.conditionBits == nullptr) {
        return own;
    }
    const ConditionPlatformBits::Pending pending = info.conditionBits->TakePending();
    // The override works platform by platform: a pending value replaces the operand's own on that
    // platform, and the others keep what own says. If own is 1 everywhere and one platform has a
    // pending 0, just that platform changes to 0.
    for (int p = 0; p < Divuvazov::PLATFORM_COUNT; ++p) {
        if (pending[p].has_value()) {
            own.on[p] = *pending[p];
        }
    }
    return own;
}

// The operand that number holds, read from the token numbered first up to
// the current one, is worth on some platforms what a macro whose expansion
// it is makes it there (ConditionPlatformBits.h).
void TakeExpansion(ExprEvaluatorInfo& info, std::uint64_t first, ExprOperand& number)
{
    if (info.conditionBits == nullptr || first == 0) {
        return;
    }
    // The current token is already the one after the operand, hence current - 1 as the last token
    // of the range. If the number has not moved past first, no token has been consumed and there
    // is no range to look up.
    const std::uint64_t current = Source(info).TokenNumber();
    if (current <= first) {
        return;
    }
    if (const auto values = info.conditionBits->TakeExpansion(first, current - 1)) {
        for (int p = 0; p < Divuvazov::PLATFORM_COUNT; ++p) {
            if ((*values)[p].has_value()) {
                number.platforms.on[p] = *(*values)[p];
            }
        }
    }
}

// Runs operation(left, right, flags...) and tells whether it gave a value
// (a division by zero gives none).
template <typename Operation, typename... Flags>
bool Apply(Operation operation, Divuvazov::NumberInfo& left, const Divuvazov::NumberInfo& right, Flags... flags)
{
    if constexpr (std::is_void_v<decltype(operation(left, right, flags...))>) {
        operation(left, right, flags...);
        return true;
    } else {
        return operation(left, right, flags...);
    }
}

// Combines right into left with an operator other than "&&", "||" and "?:"
// (with the operator's flags, if any), and the values of both on each
// platform into left's; gives what the operation gives.
template <typename Operation, typename... Flags>
auto CombineWithPlatforms(ExprOperand& left, const ExprOperand& right, Operation operation, Flags... flags)
{
    const OperandPlatforms platforms = OperandPlatforms::Combine(
        left.platforms, left.isUnsigned, right.platforms, right.isUnsigned,
        [&](Divuvazov::NumberInfo& a, const Divuvazov::NumberInfo& b) { return Apply(operation, a, b, flags...); });
    // Set once the operation is done, whatever it returns.
    struct PlatformsAfter {
        ExprOperand& left;
        const OperandPlatforms& platforms;
        ~PlatformsAfter() { left.platforms = platforms; }
    } after{left, platforms};
    return operation(left, right, flags...);
}

// "/" or "%" by zero is an error where the value is used; in an operand
// whose value is not used ("0 && 1 / 0", as with gcc) it is worth 0: then
// true, with left set.
bool UnusedDivisionByZero(const ExprEvaluatorInfo& info, ExprOperand& left, const ExprOperand& right)
{
    if (info.unusedDepth == 0) {
        return false;
    }
    left.value = 0;
    // The type is still that of a real division: unsigned as soon as one side is, so that a
    // surrounding operator or "?:" sees the same signedness as it would with a nonzero divisor.
    left.isUnsigned = left.isUnsigned || right.isUnsigned;
    return true;
}

// Reads the token after an operator and the operand on its right, which
// binds tighter than the operator's own level.
int RightOperand(ExprEvaluatorInfo& info, int level, ExprOperand& right)
{
    if (Next(info) != 0) {
        return -1;
    }
    right = ExprOperand{};
    return EvaluateLevel(info, right, level + 1);
}

// The right side is parsed even when left already decides the value. Its tokens have to be
// consumed, a syntax fault in it still fails the directive, and its platform values matter where
// left is 0 on another platform.
int OrOrCombine(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    // Has to exist before RightOperand runs, because the divisions inside that operand are what
    // look at the count.
    UnusedOperand unused(info, left.value != 0);
    if (RightOperand(info, LEVEL_OROR, right) != 0) {
        return -1;
    }
    left.platforms = OperandPlatforms::Or(left.platforms, right.platforms);
    ExprArithmetic::LogicalOr(left, right);
    return 0;
}

// Mirror image of OrOrCombine: the right side counts as unused when left is 0, yet it is read in
// full and takes part in the platform values.
int AndAndCombine(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    UnusedOperand unused(info, left.value == 0);
    if (RightOperand(info, LEVEL_ANDAND, right) != 0) {
        return -1;
    }
    left.platforms = OperandPlatforms::And(left.platforms, right.platforms);
    ExprArithmetic::LogicalAnd(left, right);
    return 0;
}

// Unlike "||", both sides count here whatever left is, so no UnusedOperand is set up: "1 | 1 / 0"
// is a fault unless an outer operand is already unused.
int OrCombine(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_OR, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::BitOr);
    return 0;
}

// Binds tighter than "|" and looser than "&": "1 ^ 3 & 2" reads "3 & 2" as the right side and
// gives 1 ^ 2 = 3.
int XorCombine(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_XOR, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::BitXor);
    return 0;
}

// The right side takes in equality and everything tighter, as in C: "4 & 4 == 4" is 4 & 1, which
// is 0.
int AndCombine(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_AND, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::BitAnd);
    return 0;
}

// Contract of combine: it is entered with the operator as the current token and the left value in
// its operand; it reads the right side, leaves the result in that same operand and the token after
// the right side current, and gives nonzero on a fault.
struct BinaryOperator {
    std::uint32_t token;
    int level;
    int (*combine)(ExprEvaluatorInfo&, ExprOperand&);
};

// The level in a row has to equal the level its function passes to RightOperand. If the function
// passed a lower one, the right side would swallow the next operator of the same level, and "1 - 2
// - 3" would become 1 - (2 - 3) = 2 instead of -4.
const BinaryOperator kBinaryOperators[] = {
    {TOKEN_OROR, LEVEL_OROR, OrOrCombine},
    {TOKEN_ANDAND, LEVEL_ANDAND, AndAndCombine},
    {TOKEN_BAR, LEVEL_OR, OrCombine},
    {TOKEN_CARET, LEVEL_XOR, XorCombine},
    {TOKEN_AMP, LEVEL_AND, AndCombine},
    {TOKEN_EQ, LEVEL_EQUALITY, ExprEvaluator::EqualTokenInRelationOperate},
    {TOKEN_NE, LEVEL_EQUALITY, ExprEvaluator::NotEqualTokenInRelationOperate},
    {TOKEN_LT, LEVEL_RELATIONAL, ExprEvaluator::LessThanTokenInCompareOperate},
    {TOKEN_LE, LEVEL_RELATIONAL, ExprEvaluator::LessThanOrEqualTokenInCompareOperate},
    {TOKEN_GT, LEVEL_RELATIONAL, ExprEvaluator::GreaterThanTokenInCompareOperate},
    {TOKEN_GE, LEVEL_RELATIONAL, ExprEvaluator::GreaterThanOrEqualTokenInCompareOperate},
    {TOKEN_SHL, LEVEL_SHIFT, ExprEvaluator::ShiftLeftTokenInShiftOperate},
    {TOKEN_SHR, LEVEL_SHIFT, ExprEvaluator::ShiftRightTokenInShiftOperate},
    {TOKEN_PLUS, LEVEL_ADDITIVE, ExprEvaluator::PlusTokenInAddOrMinusOperate},
    {TOKEN_MINUS, LEVEL_ADDITIVE, ExprEvaluator::MinusTokenInAddOrMinusOperate},
    {TOKEN_STAR, LEVEL_MULTIPLICATIVE, ExprEvaluator::MultipleTokenInArithmeticOperate},
    {TOKEN_SLASH, LEVEL_MULTIPLICATIVE, ExprEvaluator::DivideTokenInArithmeticOperate},
    {TOKEN_PERCENT, LEVEL_MULTIPLICATIVE, ExprEvaluator::ModeTokenInArithmeticOperate},
};

// Null for a token that is no two-operand operator, such as ")", ",", "?" or ":"; EvaluateLevel
// takes that as the end of its operand and leaves the token to a caller that knows it.
const BinaryOperator* FindBinaryOperator(std::uint32_t token)
{
    for (const BinaryOperator& op : kBinaryOperators) {
        if (op.token == token) {
            return &op;
        }
    }
    return nullptr;
}

// Precedence climbing over the two-operand levels from minLevel up: the
// operators of one level associate to the left, and the recursion is only
// as deep as the levels that follow one another.
int EvaluateLevel(ExprEvaluatorInfo& info, ExprOperand& number, int minLevel)
{
    // Taken before the first operand is read, so that the range given to TakeExpansion starts at
    // the leftmost token however many operators follow.
    const std::uint64_t first = Source(info).TokenNumber();
    if (ExprEvaluator::UnaryOperate(info, number) != 0) {
        return -1;
    }
    for (;;) {
        const BinaryOperator* op = FindBinaryOperator(Current(info));
        // Stopping does not consume the operator. In "2 * 3 + 4" the climb for the right side of
        // "*" returns at "+" with 3; the outer loop then sees the "+" with 6 in number and goes on
        // to 10.
        if (op == nullptr || op->level < minLevel) {
            return 0;
        }
        if (op->combine(info, number) != 0) {
            return -1;
        }
        TakeExpansion(info, first, number);
    }
}

}  // namespace

// The outputs (values, platformType, truth, result) are written after the whole expression has
// been read, so a failed evaluation leaves them as the caller set them. The scopes are destroyed
// in reverse order: the platform bits go first, while the token source they were given still
// exists.
int ExprEvaluator::EvaluateConstantExpression(ExprEvaluatorInfo& info, bool& result)
{
    // Comes before the null check because it may supply the tokenSource that the check asks for.
    TokenSourceScope tokens(info);
    if (info.identifyLogger == nullptr || info.platformType == nullptr || info.tokenSource == nullptr) {
        DIVUVAZOV_ERROR("expression evaluation without tokens, macro table or platform type");
        return -1;
    }
    ConditionBitsScope conditionBits(info);
    // The counters start afresh for each evaluation. Starting unusedDepth at 1 when nothing uses
    // the value makes a division by zero anywhere in the expression worth 0 instead of a fault.
    info.depth = 0;
    info.negations = 0;
    info.unusedDepth = info.valueUnused ? 1 : 0;
    if (Next(info) != 0) {
        return -1;
    }
    ExprOperand number;
    if (CommaToken(info, number) != 0) {
        return -1;
    }
    // Where a macro decides for an expansion that made no operand of its
    // own, the condition can be anything.
    const std::uint32_t untaken = info.conditionBits->UntakenPlatforms();
    for (int p = 0; p < Divuvazov::PLATFORM_COUNT; ++p) {
        if ((untaken & Divuvazov::PlatformBit(p)) != 0) {
            number.platforms.on[p] = Divuvazov::PlatformValue::Any();
        }
    }
    if (info.values != nullptr) {
        *info.values = number.platforms.on;
    }
    const Divuvazov::ConditionTruth truth = number.platforms.Truth();
    // A condition that can hold on every platform restricts nothing, so the mask stays untouched.
    // Otherwise the platforms are added to the bits already there; the mask is not cleared here.
    if (truth.canHold != Divuvazov::PLATFORM_ALL) {
        *info.platformType |= truth.canHold;
    }
    if (info.truth != nullptr) {
        *info.truth = truth;
    }
    // result is written for a true condition and left alone for a false one, so the caller has to
    // set it to false beforehand.
    if (number.value != 0) {
        result = true;
    }
    return 0;
}

// Loops rather than recurses, so a long list of commas adds no depth. Each operand replaces the
// one before: "1, 0" is worth 0, in its platform values too.
int ExprEvaluator::CommaToken(ExprEvaluatorInfo& info, ExprOperand& number)
{
    if (ConditionToken(info, number) != 0) {
        return -1;
    }
    while (Current(info) == TOKEN_COMMA) {
        if (Next(info) != 0 || CommaRightOperand(info, number) != 0) {
            return -1;
        }
    }
    return 0;
}

// The operand after a ",", which becomes the value; kept out of CommaToken so
// that its frame, on the path of every nested operand, holds no operand.
[[gnu::noinline]] int ExprEvaluator::CommaRightOperand(ExprEvaluatorInfo& info, ExprOperand& number)
{
    ExprOperand right;
    if (ConditionToken(info, right) != 0) {
        return -1;
    }
    number = right;
    return 0;
}

// Without a "?" this is just the "||" level. With one, a nesting level is held for both arms, so a
// chain such as "a ? b : c ? d : e" goes one level deeper for each further "?" and falls under the
// same limit as parentheses.
int ExprEvaluator::ConditionToken(ExprEvaluatorInfo& info, ExprOperand& number)
{
    if (OrOrToken(info, number) != 0) {
        return -1;
    }
    if (Current(info) != TOKEN_QUESTION) {
        return 0;
    }
    if (TooDeep(info)) {
        EXPR_FAULT(info, "expression nested too deeply (more than %u levels)", MAX_NESTING_DEPTH);
        return -1;
    }
    NestingGuard nested(info);
    if (Next(info) != 0) {
        return -1;
    }
    const int arms = ConditionalArms(info, number);
    // The missing ":" has a return value of its own so that the message is given here, once; on -1
    // the fault has been dealt with further down and is just passed on.
    if (arms == 1) {
        EXPR_FAULT(info, ": expected");
        return -1;
    }
    return arms;
}

// The two arms of "?:" after the "?", with number the condition: 0 with the
// value in number, 1 when the ":" is missing, -1 on any other fault. Kept out
// of ConditionToken so that its frame, on the path of every nested operand,
// holds no operand.
[[gnu::noinline]] int ExprEvaluator::ConditionalArms(ExprEvaluatorInfo& info, ExprOperand& number)
{
    // Read now because number is overwritten with the chosen arm at the end, while both arms need
    // to know the choice.
    const bool chosen = number.value != 0;
    ExprOperand middle;
    {
        UnusedOperand unused(info, !chosen);
        // The middle arm is a full expression, commas included, since the ":" ends it. The last
        // arm is read with ConditionToken, which leaves a following comma to the caller and makes
        // "?:" group to the right.
        if (CommaToken(info, middle) != 0) {
            return -1;
        }
    }
    if (Current(info) != TOKEN_COLON) {
        return 1;
    }
    if (Next(info) != 0) {
        return -1;
    }
    ExprOperand last;
    {
        UnusedOperand unused(info, chosen);
        if (ConditionToken(info, last) != 0) {
            return -1;
        }
    }
    // The result's type depends on both arms although one value is taken: "1 ? -1 : 0u" gives the
    // bits of -1 marked as unsigned. The platform values are combined before number is assigned,
    // while number.platforms still belongs to the condition.
    const bool isUnsigned = middle.isUnsigned || last.isUnsigned;
    const OperandPlatforms platforms = OperandPlatforms::Conditional(number.platforms, middle.platforms, last.platforms);
    number = chosen ? middle : last;
    number.isUnsigned = isUnsigned;
    number.platforms = platforms;
    return 0;
}

// Enters the climb at the lowest level, so all the two-operand operators of the table are taken.
// The functions that follow enter the same climb higher up and stop at a looser operator.
int ExprEvaluator::OrOrToken(ExprEvaluatorInfo& info, ExprOperand& number)
{
    return EvaluateLevel(info, number, LEVEL_OROR);
}

// Stops at "||": of "1 && 0 || 1" it reads "1 && 0" and leaves the "||" current.
int ExprEvaluator::AndAndToken(ExprEvaluatorInfo& info, ExprOperand& number)
{
    return EvaluateLevel(info, number, LEVEL_ANDAND);
}

int ExprEvaluator::OrToken(ExprEvaluatorInfo& info, ExprOperand& number)
{
    return EvaluateLevel(info, number, LEVEL_OR);
}

int ExprEvaluator::XorToken(ExprEvaluatorInfo& info, ExprOperand& number)
{
    return EvaluateLevel(info, number, LEVEL_XOR);
}

int ExprEvaluator::AndToken(ExprEvaluatorInfo& info, ExprOperand& number)
{
    return EvaluateLevel(info, number, LEVEL_AND);
}

// Takes comparisons, shifts and arithmetic along with "==" and "!=", and stops at "&", "^", "|",
// "&&" and "||".
int ExprEvaluator::RelationOperate(ExprEvaluatorInfo& info, ExprOperand& number)
{
    return EvaluateLevel(info, number, LEVEL_EQUALITY);
}

int ExprEvaluator::CompareOperate(ExprEvaluatorInfo& info, ExprOperand& number)
{
    return EvaluateLevel(info, number, LEVEL_RELATIONAL);
}

int ExprEvaluator::ShiftOperate(ExprEvaluatorInfo& info, ExprOperand& number)
{
    return EvaluateLevel(info, number, LEVEL_SHIFT);
}

// Of "1 + 2 << 3" it reads "1 + 2" and leaves the "<<" current, with 3 in number.
int ExprEvaluator::AddOrMinusOperate(ExprEvaluatorInfo& info, ExprOperand& number)
{
    return EvaluateLevel(info, number, LEVEL_ADDITIVE);
}

int ExprEvaluator::ArithmeticOperate(ExprEvaluatorInfo& info, ExprOperand& number)
{
    return EvaluateLevel(info, number, LEVEL_MULTIPLICATIVE);
}

// "==" and "!=" share ExprArithmetic::Equal; the flag is the outcome wanted, true here and false
// for "!=". Both group to the left, so "3 == 3 == 1" compares 1 with 1.
int ExprEvaluator::EqualTokenInRelationOperate(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_EQUALITY, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::Equal, true);
    return 0;
}

int ExprEvaluator::NotEqualTokenInRelationOperate(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_EQUALITY, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::Equal, false);
    return 0;
}

// The flag given to Less, and to Greater further down, tells whether equal sides satisfy the
// comparison: false for "<" and ">", true for "<=" and ">=".
int ExprEvaluator::LessThanTokenInCompareOperate(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_RELATIONAL, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::Less, false);
    return 0;
}

int ExprEvaluator::LessThanOrEqualTokenInCompareOperate(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_RELATIONAL, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::Less, true);
    return 0;
}

int ExprEvaluator::GreaterThanTokenInCompareOperate(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_RELATIONAL, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::Greater, false);
    return 0;
}

int ExprEvaluator::GreaterThanOrEqualTokenInCompareOperate(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_RELATIONAL, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::Greater, true);
    return 0;
}

// The shift count takes in additions, since they bind tighter: "1 << 2 + 1" shifts by 3.
int ExprEvaluator::ShiftLeftTokenInShiftOperate(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_SHIFT, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::ShiftLeft);
    return 0;
}

int ExprEvaluator::ShiftRightTokenInShiftOperate(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_SHIFT, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::ShiftRight);
    return 0;
}

int ExprEvaluator::PlusTokenInAddOrMinusOperate(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_ADDITIVE, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::Add);
    return 0;
}

// Order matters here, unlike for "+": left is the minuend, and grouping to the left gives "5 - 2 -
// 1" as 3 - 1 = 2.
int ExprEvaluator::MinusTokenInAddOrMinusOperate(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_ADDITIVE, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::Subtract);
    return 0;
}

int ExprEvaluator::MultipleTokenInArithmeticOperate(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_MULTIPLICATIVE, right) != 0) {
        return -1;
    }
    CombineWithPlatforms(left, right, ExprArithmetic::Multiply);
    return 0;
}

int ExprEvaluator::DivideTokenInArithmeticOperate(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_MULTIPLICATIVE, right) != 0) {
        return -1;
    }
    // The division is tried first, and just when it gives no value is the operand checked for
    // being unused. A fault needs both: a zero divisor and an unusedDepth of 0.
    if (!CombineWithPlatforms(left, right, ExprArithmetic::Divide) && !UnusedDivisionByZero(info, left, right)) {
        EXPR_FAULT(info, "divide by zero");
        return -1;
    }
    return 0;
}

int ExprEvaluator::ModeTokenInArithmeticOperate(ExprEvaluatorInfo& info, ExprOperand& left)
{
    ExprOperand right;
    if (RightOperand(info, LEVEL_MULTIPLICATIVE, right) != 0) {
        return -1;
    }
    // Same rule as for "/": "0 && 1 % 0" goes on with 0, while "1 % 0" in a used operand fails.
    if (!CombineWithPlatforms(left, right, ExprArithmetic::Remainder) &&
        !UnusedDivisionByZero(info, left, right)) {
        EXPR_FAULT(info, "divide by zero");
        return -1;
    }
    return 0;
}

// Wraps UnaryOperand so that a macro whose expansion is exactly this operand, sign or parentheses
// included, can decide its platform values. A longer expansion is matched later, in EvaluateLevel.
int ExprEvaluator::UnaryOperate(ExprEvaluatorInfo& info, ExprOperand& number)
{
    const std::uint64_t first = Source(info).TokenNumber();
    if (UnaryOperand(info, number) != 0) {
        return -1;
    }
    TakeExpansion(info, first, number);
    return 0;
}

int ExprEvaluator::UnaryOperand(ExprEvaluatorInfo& info, ExprOperand& number)
{
    const std::uint32_t token = Current(info);
    // The prefix function is picked first and called last, so that one depth check and one guard
    // cover the five tokens that recurse. A plain number or name goes straight to the primary step
    // and costs no level.
    int (*prefix)(ExprEvaluatorInfo&, ExprOperand&) = nullptr;
    switch (token) {
        case TOKEN_PLUS:
            prefix = PlusTokenInUnaryOperate;
            break;
        case TOKEN_MINUS:
            prefix = MinusTokenInUnaryOperate;
            break;
        case TOKEN_NOT:
            prefix = NotTokenInUnaryOperate;
            break;
        case TOKEN_TILDE:
            prefix = TildeTokenInUnaryOperate;
            break;
        case TOKEN_LPAREN:
            prefix = LparenTokenInUnaryOperate;
            break;
        default:
            return ExprEvaluatePrimaryStep(info, number);
    }
    if (TooDeep(info)) {
        EXPR_FAULT(info, "expression nested too deeply (more than %u levels)", MAX_NESTING_DEPTH);
        return -1;
    }
    NestingGuard nested(info);
    return prefix(info, number);
}

int ExprEvaluator::PlusTokenInUnaryOperate(ExprEvaluatorInfo& info, ExprOperand& number)
{
    if (Next(info) != 0) {
        return -1;
    }
    return UnaryOperate(info, number);
}

// The operand is read with UnaryOperate, not with a level of the climb, so the sign binds tighter
// than any two-operand operator: "-2 + 3" negates 2 and gives 1.
int ExprEvaluator::MinusTokenInUnaryOperate(ExprEvaluatorInfo& info, ExprOperand& number)
{
    if (Next(info) != 0 || UnaryOperate(info, number) != 0) {
        return -1;
    }
    ExprArithmetic::Negate(number);
    // The platform values go through the same operation as the value itself, so that the two views
    // of the operand stay in step.
    number.platforms = OperandPlatforms::Map(number.platforms, number.isUnsigned, ExprArithmetic::Negate);
    return 0;
}

int ExprEvaluator::NotTokenInUnaryOperate(ExprEvaluatorInfo& info, ExprOperand& number)
{
    {
        // The inner block ends the count before the result is inverted; it covers the reading of
        // the operand and nothing after it.
        NotCounter counted(info);
        if (Next(info) != 0 || UnaryOperate(info, number) != 0) {
            return -1;
        }
    }
    ExprArithmetic::LogicalNot(number);
    number.platforms = OperandPlatforms::Not(number.platforms);
    return 0;
}

int ExprEvaluator::TildeTokenInUnaryOperate(ExprEvaluatorInfo& info, ExprOperand& number)
{
    if (Next(info) != 0 || UnaryOperate(info, number) != 0) {
        return -1;
    }
    ExprArithmetic::Complement(number);
    number.platforms = OperandPlatforms::Map(number.platforms, number.isUnsigned, ExprArithmetic::Complement);
    return 0;
}

// A parenthesised operand starts again at the comma operator, the loosest level, so "(1, 2) * 3"
// is 6. The final Next steps over the ")", which keeps the rule that the token after the operand
// is current on return.
int ExprEvaluator::LparenTokenInUnaryOperate(ExprEvaluatorInfo& info, ExprOperand& number)
{
    if (Next(info) != 0) {
        return -1;
    }
    number = ExprOperand{};
    if (CommaToken(info, number) != 0) {
        return -1;
    }
    if (Current(info) != TOKEN_RPAREN) {
        EXPR_FAULT(info, ") expected");
        return -1;
    }
    return Next(info);
}

// A token that can start no operand ends up here, for example an operator with nothing on its
// right: "1 + )" fails at the ")".
int ExprEvaluator::ExprEvaluatePrimaryStep(ExprEvaluatorInfo& info, ExprOperand& number)
{
    const std::uint32_t token = Current(info);
    if (token == TOKEN_NUMBER) {
        return IntergerToken(info, number);
    }
    if (token == TOKEN_IDENTIFIER) {
        return IdentifierToken(info, number);
    }
    EXPR_FAULT(info, "primary expression expected, not %d", static_cast<int>(token));
    return -1;
}

int ExprEvaluator::IntergerToken(ExprEvaluatorInfo& info, ExprOperand& number)
{
    // The number and the pending decisions are taken before Next, which replaces the current token
    // and may look up further names that belong to a later operand.
    const Divuvazov::NumberInfo value = Source(info).GetNumberInfo();
    number = ExprOperand{value, TakePending(info, OperandPlatforms::Constant(value.value))};
    return Next(info);
}

int ExprEvaluator::IdentifierToken(ExprEvaluatorInfo& info, ExprOperand& number)
{
    const std::string name = Source(info).GetIdentifier();
    // "defined" is recognised before any table lookup. The source then decides how its operand is
    // read: without macro expansion when IsFileHandle holds, with it otherwise.
    if (name == "defined") {
        return Source(info).IsFileHandle() ? ContextHandle(info, number) : NotContextHandle(info, number);
    }
    std::uint32_t mask = 0;
    // The name alone is not enough: the macro table must also list it as defined and as a
    // has-operator. If one of these is missing, it is treated below as an ordinary name, worth 0.
    if (Divuvazov::HasOperatorOf(name) != Divuvazov::HasOperatorKind::NONE &&
        info.identifyLogger->GetIdentifyTypeMask(name, mask) && (mask & Divuvazov::IDENTIFY_DEFINED) != 0 &&
        (mask & Divuvazov::IDENTIFY_HAS_OPERATOR) != 0) {
        return HasOperatorToken(info, number, name);
    }
    // A name the tokenizer left alone: not a macro, or a function-like
    // macro without its "(". Worth 0 here; elsewhere what its definitions
    // there make it.
    number = ExprOperand{};
    const auto used = info.identifyLogger->GetPlatforms().UsedValues(name, info.identifyLogger->PeekIdentify(name));
    OperandPlatforms own;
    for (int p = 0; p < Divuvazov::PLATFORM_COUNT; ++p) {
        if (used[p].has_value()) {
            own.on[p] = *used[p];
        }
    }
    number.platforms = TakePending(info, own);
    return Next(info);
}

namespace {

// The operand of __has_builtin and its kin: an identifier, or two joined by
// "::" (gnu::unused), read with macro expansion up to the ")".
int ReadHasOperand(const ExprEvaluatorInfo& info, ExprTokenSource& source, const std::string& op,
                   std::string& operand)
{
    // Alternates between expecting a name and expecting "::" or ")". For "gnu::unused)" the
    // operand grows to "gnu", "gnu::" and "gnu::unused", and the ")" then ends it. An empty "()"
    // fails because a name is still expected, and so does "a::)".
    bool expectName = true;
    for (;;) {
        if (source.ParseNextToken() != 0) {
            return -1;
        }
        const std::uint32_t token = source.GetCurToken();
        if (token == TOKEN_RPAREN && !expectName) {
            return 0;
        }
        if (expectName && token == TOKEN_IDENTIFIER) {
            operand += source.GetIdentifier();
            expectName = false;
            continue;
        }
        // The "::" arrives as two ":" tokens. The search for an earlier ":" allows a single "::",
        // so "a::b::c" falls through to the fault, as does a lone ":".
        if (!expectName && token == TOKEN_COLON && operand.find(':') == std::string::npos) {
            if (source.ParseNextToken() != 0) {
                return -1;
            }
            if (source.GetCurToken() == TOKEN_COLON) {
                operand += "::";
                expectName = true;
                continue;
            }
        }
        EXPR_FAULT(info, "macro \"%s\" requires an identifier", op.c_str());
        return -1;
    }
}

}  // namespace

int ExprEvaluator::HasOperatorToken(ExprEvaluatorInfo& info, ExprOperand& number, const std::string& name)
{
    ExprTokenSource& source = Source(info);
    // Decisions pending from names looked up so far are dropped, because the result is set to any
    // value on every platform at the end; left in place, they would attach to the next operand.
    TakePending(info, OperandPlatforms());
    if (source.ParseNextToken() != 0) {
        return -1;
    }
    if (source.GetCurToken() != TOKEN_LPAREN) {
        EXPR_FAULT(info, "missing '(' after \"%s\"", name.c_str());
        return -1;
    }
    number = ExprOperand{};
    const Divuvazov::HasOperatorKind kind = Divuvazov::HasOperatorOf(name);
    if (kind == Divuvazov::HasOperatorKind::INCLUDE || kind == Divuvazov::HasOperatorKind::INCLUDE_NEXT) {
        std::string header;
        bool angleForm = false;
        // A header name is read by the source as one unit, not token by token as ReadHasOperand
        // does, and the closing ")" is then checked here.
        if (source.ReadHeaderName(header, angleForm) != 0 || source.ParseNextToken() != 0) {
            return -1;
        }
        if (source.GetCurToken() != TOKEN_RPAREN) {
            EXPR_FAULT(info, "missing ')' after \"%s\" operand", name.c_str());
            return -1;
        }
        // With no hasOperators, or with an empty header name, the answer is 0 and the host is not
        // asked.
        const bool found = info.hasOperators != nullptr && !header.empty() &&
                           info.hasOperators->HasInclude(header, angleForm,
                                                         kind == Divuvazov::HasOperatorKind::INCLUDE_NEXT);
        number.value = found ? 1 : 0;
    } else {
        std::string operand;
        if (ReadHasOperand(info, source, name, operand) != 0) {
            return -1;
        }
        number.value = info.hasOperators != nullptr ? info.hasOperators->HostAnswer(kind, operand) : 0;
    }
    // What the host answers is a setting of the build: any value anywhere.
    number.platforms = OperandPlatforms::Anything();
    return Next(info);
}

int ExprEvaluator::ContextHandle(ExprEvaluatorInfo& info, ExprOperand& number)
{
    ExprTokenSource& source = Source(info);
    // What the operand's name is decides, also when a macro gave "defined".
    TakePending(info, OperandPlatforms());
    // The name has to arrive unexpanded: with X defined as 1, "defined(X)" would otherwise meet a
    // number instead of an identifier and fail.
    if (source.ParseNextTokenWithoutExpand() != 0) {
        return -1;
    }
    const bool hasParen = source.GetCurToken() == TOKEN_LPAREN;
    if (hasParen && source.ParseNextTokenWithoutExpand() != 0) {
        return -1;
    }
    if (source.GetCurToken() != TOKEN_IDENTIFIER) {
        EXPR_FAULT(info, "identifier expected after 'defined'");
        return -1;
    }
    if (info.conditionBits != nullptr) {
        // The flag is set just around the lookup of the name and cleared whatever the lookup
        // returns, so that later operands are not handled as operands of "defined".
        info.conditionBits->SetInDefinedOperand(true);
    }
    const int rc = CheckMacroIdentifier(info, number, hasParen);
    if (info.conditionBits != nullptr) {
        info.conditionBits->SetInDefinedOperand(false);
    }
    return rc;
}

// Accepts the same two forms, "defined X" and "defined(X)", but reads them with expansion and does
// not consult the macro table: number is left as a default operand.
int ExprEvaluator::NotContextHandle(ExprEvaluatorInfo& info, ExprOperand& number)
{
    ExprTokenSource& source = Source(info);
    if (source.ParseNextToken() != 0) {
        return -1;
    }
    const bool hasParen = source.GetCurToken() == TOKEN_LPAREN;
    if (hasParen && source.ParseNextToken() != 0) {
        return -1;
    }
    if (source.GetCurToken() != TOKEN_IDENTIFIER) {
        EXPR_FAULT(info, "identifier expected after 'defined'");
        return -1;
    }
    number = ExprOperand{};
    if (source.ParseNextToken() != 0) {
        return -1;
    }
    return hasParen ? CheckTokenRparent(source, true) : 0;
}

int ExprEvaluator::CheckMacroIdentifier(ExprEvaluatorInfo& info, ExprOperand& number, bool hasParen)
{
    ExprTokenSource& source = Source(info);
    // The name is copied before the source moves on, as it is still needed for the two table
    // lookups below.
    const std::string name = source.GetIdentifier();
    Divuvazov::IdentifyInfo entry;
    std::uint32_t bits = 0;
    if (source.GetCondMacroExpandPlatformType(entry, name, bits) != 0) {
        return -1;
    }
    number = ExprOperand{};
    std::uint32_t typeMask = 0;
    const bool known = info.identifyLogger->GetIdentifyTypeMask(name, typeMask);
    number.platforms = OperandPlatforms(
        info.identifyLogger->GetPlatforms().DefinedValues(name, info.identifyLogger->PeekIdentify(name)));
    // The value is 1 when the entry carries the defined bit. A name that the table does not know,
    // or knows without that bit, stays at 0; its platform values are worked out separately and may
    // differ from this.
    if (known) {
        number.value = (typeMask & Divuvazov::IDENTIFY_DEFINED) != 0 ? 1 : 0;
    }
    if (source.ParseNextTokenWithoutExpand() != 0) {
        return -1;
    }
    return hasParen ? CheckTokenRparent(source, false) : 0;
}

// Checks the ")" and steps past it. expand selects how the following token is read, so that each
// form of "defined" keeps to the reading mode it began with.
int ExprEvaluator::CheckTokenRparent(ExprTokenSource& source, bool expand)
{
    if (source.GetCurToken() != TOKEN_RPAREN) {
        DIVUVAZOV_ERROR("')' expected");
        return -1;
    }
    return expand ? source.ParseNextToken() : source.ParseNextTokenWithoutExpand();
}

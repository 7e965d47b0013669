/*
 * The evaluator of "#if" and "#elif" conditions: a recursive-descent parser
 * over 64-bit integers with C's unsigned rules, which also works out, for
 * each platform (1 x86-64, 2 aarch64, 4 other), whether the condition can
 * hold there and whether it can fail: each operand keeps what it can be
 * worth on each platform and each operator combines these
 * (OperandPlatforms.h). The host's value is worked out as before and alone
 * decides which group the host takes.
 *
 * Every operand of "&&", "||" and "?:" is evaluated, whatever the value of
 * the first one; as with gcc, a division by zero fails only where its value
 * is used ("1/0" fails, "0 && 1/0" is 0). Arithmetic wraps modulo
 * 2^64 and never traps: INT64_MIN / -1 is INT64_MIN, INT64_MIN % -1 is 0,
 * shift counts are taken modulo 64 and ">>" always fills with zero bits.
 *
 * Nesting is bounded: more than MAX_NESTING_DEPTH parentheses, prefix
 * operators and conditional operators inside one another fail the
 * evaluation with an ERROR line instead of exhausting the stack.
 *
 * All operations are class functions returning 0, or -1 after an ERROR line
 * (read failures of the tokenizer return -1 with the tokenizer's own line).
 */
#ifndef DIVUVAZOV_EXPREVALUATOR_H
#define DIVUVAZOV_EXPREVALUATOR_H

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "base/IdentifyInfo.h"
#include "expr/OperandPlatforms.h"
#include "macro/MacroInfo.h"
#include "lex/NumberInfo.h"

class ConditionPlatformBits;
class ExprTokenSource;
class IdentifyLogger;
class ScannerInputBuffer;
class TokenScanner;

namespace Divuvazov {

class DefinitionValuer;
class HasOperatorOracle;
class MacroUseObserver;

// One operand: its value, and the platforms on which it can hold.
struct ExprOperand : NumberInfo {
    OperandPlatforms platforms;
};

// The context of one evaluation.
struct ExprEvaluatorInfo {
    TokenScanner* tokenScanner = nullptr;
    IdentifyLogger* identifyLogger = nullptr;
    // Where the uses of macros in the condition are reported; none when null.
    MacroUseObserver* observer = nullptr;
    // Set to 0 by the caller; the evaluation ORs into it the platforms on
    // which the condition can hold, unless it can hold on all three.
    std::uint32_t* platformType = nullptr;
    // Where the condition can hold and where it can fail; none when null.
    ConditionTruth* truth = nullptr;
    // Where the tokens come from; when null, EvaluateConstantExpression reads
    // them from tokenScanner.
    ExprTokenSource* tokenSource = nullptr;
    // Nesting depth reached at the current token (see MAX_NESTING_DEPTH).
    std::uint32_t depth = 0;
    // The number of "!" operators whose operand is being evaluated. Each
    // evaluation starts it at 0 and leaves it at 0, also when it fails.
    std::int32_t negations = 0;
    // The platform bits of the condition being gathered (set by
    // EvaluateConstantExpression for its duration).
    ConditionPlatformBits* conditionBits = nullptr;
    // The answers of the __has_ operators; without one they are all 0.
    HasOperatorOracle* hasOperators = nullptr;
    // How many enclosing operands are evaluated without their value being
    // used (the right operand of "0 &&", the arm of "?:" not chosen): a
    // division by zero there is no error.
    std::uint32_t unusedDepth = 0;
    // Nothing uses the value of the whole expression (an "#elif" after a
    // taken group): no division by zero is an error, and the faults of the
    // expression are logged as WARNING lines, for the caller to pass over.
    bool valueUnused = false;
    // What the texts of the macros' definitions are worth on each platform;
    // when null, EvaluateConstantExpression values them for the condition
    // alone (DefinitionValues.h).
    DefinitionValuer* valuer = nullptr;
    // Where the value of the whole expression on each platform goes; none
    // when null.
    PlatformValues* values = nullptr;
    // No fault of the expression is logged: the caller takes a failure as
    // a value not known.
    bool quiet = false;
};

}  // namespace Divuvazov

class ExprEvaluator {
public:
    // Parentheses, prefix operators and "?" operands nested deeper than this
    // fail with "expression nested too deeply".
    static constexpr std::uint32_t MAX_NESTING_DEPTH = 4096;

    ExprEvaluator() = default;
    ~ExprEvaluator() = default;

    // Evaluates the expression that starts at the tokenizer's next token;
    // result becomes true when its value is not 0 (the caller sets it to
    // false). Afterwards the current token is the first one after the
    // expression. The tokenizer reads in directive-line mode meanwhile: a
    // function-like macro name without a "(" on the same line is a plain
    // identifier, worth 0.
    static int EvaluateConstantExpression(Divuvazov::ExprEvaluatorInfo& info, bool& result);

    // The platform bits of a macro name, with those of the macros that its
    // replacement uses, for "#ifdef", "#ifndef" and "defined"; reports the
    // use of a defined object-like macro to the observer (none when null).
    static int GetCondMacroExpandPlatformType(TokenScanner* scanner, IdentifyLogger* table,
                                              Divuvazov::MacroUseObserver* observer, Divuvazov::IdentifyInfo& info,
                                              const std::string& name, std::uint32_t& platformType);
    // Fills the record of a use of name in a condition: the file name and
    // line of the layer as read, and the platform bits of name and of the
    // related names.
    static void SetCurMacroInfo(IdentifyLogger* table, Divuvazov::MacroInfo& info, const std::string& name,
                                const std::shared_ptr<ScannerInputBuffer>& layer,
                                const std::set<std::string>& related);

    // Grammar levels, lowest precedence first. Each evaluates one operand of
    // its level into number, starting at the current token.
    static int CommaToken(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int ConditionToken(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int CommaRightOperand(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int ConditionalArms(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int OrOrToken(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int AndAndToken(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int OrToken(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int XorToken(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int AndToken(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int RelationOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int CompareOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int ShiftOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int AddOrMinusOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int ArithmeticOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    // A prefix operator with its operand, or a primary; an operand that is
    // the whole expansion of a macro that decides on some platforms is worth
    // there what the macro makes it.
    static int UnaryOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int UnaryOperand(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int ExprEvaluatePrimaryStep(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);

    // Two-operand operators: the current token is the operator; each reads
    // the right operand and combines it into left.
    static int EqualTokenInRelationOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& left);
    static int NotEqualTokenInRelationOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& left);
    static int LessThanTokenInCompareOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& left);
    static int LessThanOrEqualTokenInCompareOperate(Divuvazov::ExprEvaluatorInfo& info,
                                                    Divuvazov::ExprOperand& left);
    static int GreaterThanTokenInCompareOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& left);
    static int GreaterThanOrEqualTokenInCompareOperate(Divuvazov::ExprEvaluatorInfo& info,
                                                       Divuvazov::ExprOperand& left);
    static int ShiftLeftTokenInShiftOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& left);
    static int ShiftRightTokenInShiftOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& left);
    static int PlusTokenInAddOrMinusOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& left);
    static int MinusTokenInAddOrMinusOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& left);
    static int MultipleTokenInArithmeticOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& left);
    static int DivideTokenInArithmeticOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& left);
    static int ModeTokenInArithmeticOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& left);

    // Prefix operators and "(": the current token is the operator.
    static int PlusTokenInUnaryOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int MinusTokenInUnaryOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int NotTokenInUnaryOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int TildeTokenInUnaryOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int LparenTokenInUnaryOperate(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);

    // Primary expressions: a constant, an identifier (0), "defined" or a
    // __has_ operator.
    static int IntergerToken(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int IdentifierToken(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    // "__has_include ( header-name )" and its kin, the current token being
    // the operator's name: the value that the context's oracle gives.
    static int HasOperatorToken(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number,
                                const std::string& name);
    // "defined" on a file handle (the operand is looked up) and on any other
    // handle (value 0, no bits).
    static int ContextHandle(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    static int NotContextHandle(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number);
    // The operand of "defined", current; hasParen tells whether "(" came
    // before it.
    static int CheckMacroIdentifier(Divuvazov::ExprEvaluatorInfo& info, Divuvazov::ExprOperand& number,
                                    bool hasParen);
    // Demands the ")" of "defined(NAME)" and reads the token after it.
    static int CheckTokenRparent(ExprTokenSource& source, bool expand);
};

#endif /* DIVUVAZOV_EXPREVALUATOR_H */

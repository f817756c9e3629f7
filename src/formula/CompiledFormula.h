#pragma once
// formula/: the formula language without screens.
// - Translator, Compiler, ConstantReader: the text into postfix code (this
//   header), with the compile errors (ErrorTexts).
// - CodePreparation, EvaluatorPreparation: the codes into prepared steps
//   (Step, StepKind) and into the evaluator's own fused steps
//   (EvaluatorSteps.h). StepKinds.def lists every kind of step once; the
//   enumerations and the evaluator's dispatch are expanded from it.
// - MathOperations: the rules of the operations, once: the operators' guards,
//   plain arithmetic and slopes as templates on the element type (a double,
//   or a pair of lanes of a column, LanePair.h), the power, the 26
//   functions, the check after a function and on the final value.
// - Three evaluators run the steps with those rules: Evaluator (one value,
//   threaded code over the fused steps; a switch with
//   KORVELAN_SWITCH_DISPATCH), FormulaGradient (one point on dual numbers,
//   DualNumber.h, through the derivatives of DualOperations) and
//   ColumnEvaluation (a chunk of points step by step, lanes in pairs where
//   no guard applies, DualOperations lane by lane where one does). Their
//   values and error numbers agree bit for bit.
// - The wide form (WideFormula.h: named coefficients, doubles) goes through
//   the same translator, preparation, dual and column evaluations, on its
//   own syntax, steps and rules (WideOperations.h); see README.md.
//
// The postfix code that the formula compiler produces and the evaluator runs:
// a list of 16-bit codes and a pool of constants. There is one instance in
// the program; every compilation replaces it.
//
//   11..15  two-operand operators + - * / **   (a, b -> a op b)
//   20      push the next constant of the pool (the k-th code 20 met pushes
//           the k-th constant, so the code carries no operand)
//   31..58  letters A..Z (40 and 50 skipped): A..F read the value block,
//           X, Y, Z the variables, G..W have a code but no operation
//   61..88  the 26 functions (60, 70 and 80 skipped)
//
// Arrays keep the program's 1-based indexing: element 0 is unused.

#include <array>
#include <cstddef>
#include <cstdint>

#include "formula/EvaluatorSteps.h"

namespace korvelan {

namespace code {
inline constexpr int16_t kAdd = 11;
inline constexpr int16_t kSubtract = 12;
inline constexpr int16_t kMultiply = 13;
inline constexpr int16_t kDivide = 14;
inline constexpr int16_t kPower = 15;
inline constexpr int16_t kConstant = 20;
inline constexpr int16_t kLetterA = 31;
inline constexpr int16_t kLetterF = 36;
inline constexpr int16_t kLetterX = 56;
inline constexpr int16_t kLetterY = 57;
inline constexpr int16_t kLetterZ = 58;
inline constexpr int16_t kFirstFunction = 61;  // SIN
inline constexpr int16_t kLastFunction = 88;   // POS
// Codes 1..90 have an entry in the evaluator's operation table.
inline constexpr int16_t kTableSize = 90;
}  // namespace code

inline constexpr int kLetterCount = 26;
inline constexpr int kFunctionCount = 26;

// The code of each letter A..Z, as the compiler emits it.
inline constexpr std::array<int16_t, kLetterCount> kLetterCodes = {
    31, 32, 33, 34, 35, 36, 37, 38, 39, 41, 42, 43, 44,
    45, 46, 47, 48, 49, 51, 52, 53, 54, 55, 56, 57, 58};
static_assert(kLetterCodes[0] == code::kLetterA && kLetterCodes[5] == code::kLetterF);
static_assert(kLetterCodes[23] == code::kLetterX && kLetterCodes[25] == code::kLetterZ);

// The code of function number 1..26 (the order of FunctionNames), and back:
// 0-based function index of a code, or -1 for a code that is no function.
constexpr int16_t FunctionCode(int number) {
  return static_cast<int16_t>(60 + number + (number - 1) / 9);
}
constexpr int FunctionIndexOfCode(int c) {
  if (c < code::kFirstFunction || c > code::kLastFunction || c % 10 == 0) return -1;
  return c - 61 - (c - 60) / 10;
}
static_assert(FunctionCode(1) == 61 && FunctionCode(9) == 69 && FunctionCode(10) == 71);
static_assert(FunctionCode(18) == 79 && FunctionCode(19) == 81 && FunctionCode(26) == 88);
static_assert(FunctionIndexOfCode(61) == 0 && FunctionIndexOfCode(71) == 9);
static_assert(FunctionIndexOfCode(81) == 18 && FunctionIndexOfCode(88) == 25);
static_assert(FunctionIndexOfCode(70) == -1 && FunctionIndexOfCode(89) == -1);

// A text of at most 100 significant characters emits at most one code per
// character plus one per sign (at most one sign in each of the 31 groups and
// in the whole formula), and at most one constant per character.
inline constexpr int kMaxCodes = 132;
inline constexpr int kMaxConstants = 100;

// The evaluator's form of the code, prepared from Codes and Constants by
// PrepareCompiledFormula: one step per code, except that an operand directly
// followed by an operator becomes a single step ("X", "*" is "* X"). The
// depth of the stack before each step does not depend on the values, so the
// preparation checks it: the code is cut at the first code that has no
// operation or lacks its operands, since the evaluation stops there. A
// constant that is the left operand of an operator whose right operand is
// computed waits for that operator ("0", "B", "X", "*", "-" is "B", "* X",
// "0 -"): pushing a constant has no effect that could be seen before.
// Letters come in two kinds: a coefficient A..F is read from the caller's
// value block, a variable X, Y, Z from the evaluator's arguments.
// The kinds, their order and their numbers come from StepKinds.def.
enum class StepKind : uint8_t {
#define KORVELAN_STEP(kind, ...) kind,
#define KORVELAN_FUSED_STEP(kind, handler)
#include "formula/StepKinds.def"
};

// Letters with a value, as steps name them: A..F (the value block), X, Y, Z.
inline constexpr uint8_t kStepLetterX = 6;
inline constexpr uint8_t kStepLetterY = 7;
inline constexpr uint8_t kStepLetterZ = 8;

// Four bytes, so that the evaluator takes a step in one load.
struct alignas(4) Step {
  StepKind kind = StepKind::kEnd;
  // The letter 0..8, the function 0..25 (FunctionNames order, also for the
  // functions with their own kind), or the constant's index in the pool.
  uint8_t argument = 0;
  // The right operand of a pair step (the constant's index or the letter).
  uint8_t second = 0;
};

// How each kind of step is run, as StepKinds.def gives it: its class, what
// it reads besides the stack (and, for a pair, the letter on the left), and
// which operator 0..4 (code order) it applies. The gradient and column
// evaluations and the tests decode steps with these.
enum class StepClass : uint8_t { kInvalid, kFunction, kPush, kOperator, kReversed, kPair };
enum class StepOperand : uint8_t { kNone, kConstant, kCoefficient, kVariable };
struct StepTraits {
  StepClass kind;
  StepOperand left;    // a pair's left letter
  StepOperand source;  // the operand read besides the stack
  int8_t op;           // 0..4, code order; -1 for a step without operator
};
inline constexpr std::array<StepTraits, kStepKinds> kStepTraits = {{
#define KORVELAN_STEP(kind, handler, step_class, left, source, op) \
  {StepClass::step_class, StepOperand::left, StepOperand::source, op},
#define KORVELAN_FUSED_STEP(kind, handler)
#include "formula/StepKinds.def"
}};
constexpr const StepTraits& TraitsOf(StepKind kind) {
  return kStepTraits[static_cast<std::size_t>(kind)];
}

constexpr bool IsFunctionStep(StepKind kind) {
  return TraitsOf(kind).kind == StepClass::kFunction;
}
constexpr bool IsPushStep(StepKind kind) {
  return TraitsOf(kind).kind == StepClass::kPush;
}
// A letter and the operand directly after it, with their operator, as one
// step: "B", "X", "*" is "B * X" (argument B, second X).
constexpr bool IsPairStep(StepKind kind) {
  return TraitsOf(kind).kind == StepClass::kPair;
}
constexpr StepOperand PairLeftOperand(StepKind kind) {
  return TraitsOf(kind).left;
}
// A step whose constant is the left operand of its operator.
constexpr bool IsReversedStep(StepKind kind) {
  return TraitsOf(kind).kind == StepClass::kReversed;
}
constexpr StepOperand OperandOfStep(StepKind kind) {
  return TraitsOf(kind).source;
}
// -1 for a step without operator.
constexpr int OperatorOfStep(StepKind kind) {
  return TraitsOf(kind).op;
}

// The preparation numbers a step from the first of its group of five and the
// operator, and the evaluator fuses by kind: the groups must stay in code
// order, each group one class and operand.
constexpr bool GroupsInCodeOrder() {
  constexpr StepKind kFirsts[] = {
      StepKind::kAdd,
      StepKind::kAddConstant,
      StepKind::kAddCoefficient,
      StepKind::kAddVariable,
      StepKind::kCoefficientAddConstant,
      StepKind::kCoefficientAddCoefficient,
      StepKind::kCoefficientAddVariable,
      StepKind::kVariableAddConstant,
      StepKind::kVariableAddCoefficient,
      StepKind::kVariableAddVariable,
  };
  for (const StepKind first : kFirsts) {
    const StepTraits& head = TraitsOf(first);
    for (int op = 0; op < 5; ++op) {
      const StepTraits& t = TraitsOf(static_cast<StepKind>(static_cast<int>(first) + op));
      if (t.op != op || t.kind != head.kind || t.source != head.source || t.left != head.left)
        return false;
    }
  }
  return true;
}
static_assert(GroupsInCodeOrder());
static_assert(IsPushStep(StepKind::kPushConstant) && IsPushStep(StepKind::kPushVariable));
static_assert(IsFunctionStep(StepKind::kFunction) && IsFunctionStep(StepKind::kSqrt));
static_assert(OperandOfStep(StepKind::kPushVariable) == StepOperand::kVariable);
static_assert(OperandOfStep(StepKind::kDivideCoefficient) == StepOperand::kCoefficient);
static_assert(OperandOfStep(StepKind::kPowerConstant) == StepOperand::kConstant);
static_assert(OperandOfStep(StepKind::kPower) == StepOperand::kNone);
static_assert(OperatorOfStep(StepKind::kPowerVariable) == 4 && OperatorOfStep(StepKind::kAdd) == 0);
static_assert(OperatorOfStep(StepKind::kSubtractCoefficient) == 1);
static_assert(OperatorOfStep(StepKind::kRaiseConstantTo) == 4);
static_assert(OperatorOfStep(StepKind::kVariableDivideCoefficient) == 3);
static_assert(OperandOfStep(StepKind::kVariableDivideCoefficient) == StepOperand::kCoefficient);
static_assert(PairLeftOperand(StepKind::kVariableAddConstant) == StepOperand::kVariable);
static_assert(PairLeftOperand(StepKind::kCoefficientPowerVariable) == StepOperand::kCoefficient);
static_assert(OperandOfStep(StepKind::kCoefficientPowerVariable) == StepOperand::kVariable);
static_assert(OperandOfStep(StepKind::kDivideConstantBy) == StepOperand::kConstant);

struct CompiledFormula {
  int16_t CodeLength = 0;
  int16_t ConstantCount = 0;
  int16_t LetterCount = 0;  // distinct letters used by the formula
  std::array<double, kMaxConstants + 1> Constants{};
  std::array<int16_t, kMaxCodes + 1> Codes{};
  // Prepared from the above by PrepareCompiledFormula: Steps[0..StepCount),
  // then a step kEnd.
  int16_t StepCount = 0;
  std::array<Step, kMaxCodes + 1> Steps{};
  // The evaluator's own form of Steps (EvaluatorSteps.h), ending in kFinish
  // or kEnd.
  std::array<EvaluatorStep, kMaxCodes + 1> EvaluatorSteps{};
  // At least the deepest the stack goes over Steps (the column evaluation
  // sizes its scratch stack with it).
  int16_t StackDepth = 0;
};

// Prepares the steps of `formula` from its codes and constants. The
// compiler calls it after every compilation; whoever writes codes by hand
// calls it before evaluating them.
void PrepareCompiledFormula(CompiledFormula& formula);

// The one compiled formula of the program. It is constant-initialised, so
// the evaluator reaches it without a call or a guard.
inline CompiledFormula& TheCompiledFormula() {
  static constinit CompiledFormula formula;
  return formula;
}

}  // namespace korvelan

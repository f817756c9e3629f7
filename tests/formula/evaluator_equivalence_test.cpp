// The evaluator runs prepared steps with operands fused into operators and
// powers remembered; it must give exactly what the codes give, run one by one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "formula_test_util.h"
#include "support/ReferenceEvaluator.h"

namespace korvelan {
namespace {

using formula_test::CompileAny;

// A step as text: "push k 0" pushes coefficient A, "*v 6" multiplies the
// top by X, "c- 1" subtracts it from the first constant, "k*v 1 6" pushes
// B * X.
std::string NameOf(const Step& step) {
  static const char* const kOperators[] = {"+", "-", "*", "/", "**"};
  static const char* const kOperands[] = {"", "c", "k", "v"};
  static const char* const kFunctionSteps[] = {"fn", "sin", "cos", "exp", "ln", "sqrt"};
  const StepKind kind = step.kind;
  const char* const operand = kOperands[static_cast<int>(OperandOfStep(kind))];
  std::string name;
  if (kind == StepKind::kEnd) name = "end";
  if (kind == StepKind::kNoOperation) name = "fail";
  if (IsPushStep(kind)) name = std::string("push ") + operand;
  if (OperatorOfStep(kind) >= 0) {
    const char* const op = kOperators[OperatorOfStep(kind)];
    if (IsReversedStep(kind)) {
      name = std::string(operand) + op;
    } else if (IsPairStep(kind)) {
      name = kOperands[static_cast<int>(PairLeftOperand(kind))] + std::string(op) + operand;
    } else {
      name = op + std::string(operand);
    }
  }
  if (IsFunctionStep(kind))
    name = kFunctionSteps[static_cast<int>(kind) - static_cast<int>(StepKind::kFunction)];
  name += ' ' + std::to_string(step.argument);
  if (IsPairStep(kind)) name += ' ' + std::to_string(step.second);
  return name;
}

std::string StepsOf() {
  const CompiledFormula& f = TheCompiledFormula();
  std::string out;
  for (int i = 0; i < f.StepCount; ++i) {
    if (!out.empty()) out += ", ";
    out += NameOf(f.Steps[i]);
  }
  return out;
}

TEST(CodePreparation, FusesEachOperandWithTheOperatorThatFollowsIt) {
  struct Case {
    const char* text;
    const char* steps;
  };
  const Case cases[] = {
      {"A*X+B", "k*v 0 6, +k 1"},
      {"X**2", "v**c 6 1"},
      {"(A+B)*X", "k+k 0 1, *v 6"},
      {"-X", "push v 6, c- 1"},
      {"A*EXP(-B*X)+C", "push k 0, k*v 1 6, c- 1, exp 12, * 0, +k 2"},
      {"1/(X+2)-3**(2*X)+(1+X)", "v+c 6 2, c/ 1, push v 6, *c 4, c** 3, - 0, push v 6, +c 5, + 0"},
      {"2+3", "push c 1, +c 2"},
      {"2*SIN(X)**2", "push v 6, sin 0, **c 2, *c 1"},
      {"(A+B)/(C-D)", "k+k 0 1, k-k 2 3, / 0"},
      {"X+Y*Z", "push v 6, v*v 7 8, + 0"},
      {"EXP(LN(SQRT(COS(TAN(X)))))", "push v 6, fn 2, cos 1, sqrt 15, ln 13, exp 12"},
      {"G*X", "fail 0"},  // cut at the first code without operation
      {"X*G+Y", "push v 6, fail 0"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(CompileAny(c.text), 0) << c.text;
    EXPECT_EQ(StepsOf(), c.steps) << c.text;
  }
}

// The depth of the stack is known before the evaluation: an operator or a
// function without its operands ends the steps, after the push of a fused
// operand (a letter is checked before the stack).
TEST(CodePreparation, CutsTheStepsWhereTheStackLacksOperands) {
  struct Case {
    std::vector<int16_t> codes;
    const char* steps;
  };
  const Case cases[] = {
      {{code::kLetterX, code::kAdd, code::kLetterA}, "push v 6, fail 0"},
      {{code::kConstant, code::kMultiply}, "push c 1, fail 0"},
      {{code::kFirstFunction, code::kLetterX}, "fail 0"},
      {{code::kLetterX, code::kLetterY, code::kAdd, code::kAdd}, "v+v 6 7, fail 0"},
      {{code::kLetterX, code::kLetterY}, "push v 6, push v 7"},
  };
  for (const Case& c : cases) {
    CompiledFormula& f = TheCompiledFormula();
    f = CompiledFormula{};
    f.CodeLength = static_cast<int16_t>(c.codes.size());
    std::copy(c.codes.begin(), c.codes.end(), f.Codes.begin() + 1);
    f.ConstantCount = 1;
    f.Constants[1] = 2;
    PrepareCompiledFormula(f);
    EXPECT_EQ(StepsOf(), c.steps);
  }
}

// Evaluates with both and demands the same error and the same bits.
void ExpectSameAsReference(const std::string& text, double x, double y, double z,
                           const double* block) {
  int16_t fast_error = -1;
  int16_t reference_error = -1;
  const double fast = EvaluateCompiled(TheCompiledFormula(), 0, x, y, z, block, fast_error);
  const double reference = reference::EvaluateCompiled(0, x, y, z, block, reference_error);
  ASSERT_EQ(fast_error, reference_error) << text << " at x = " << x << ", y = " << y;
  if (fast_error == 0) {
    ASSERT_EQ(std::memcmp(&fast, &reference, sizeof fast), 0)
        << text << " at x = " << x << ": " << fast << " vs " << reference;
  }
}

TEST(EvaluatorEquivalence, GivesWhatTheCodesGiveOneByOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const std::string& formula : formula_test::EdgeFormulas()) {
    CompileAny(formula);
    for (const auto& block : formula_test::EdgeBlocks())
      for (double x : formula_test::EdgeValues())
        for (double y : {0.0, 2.0, -0.25, 1e20, nan})
          ExpectSameAsReference(formula, x, y, -x, block.data());
  }
}

TEST(EvaluatorEquivalence, RemembersPowersOnlyWithinOneEvaluation) {
  ASSERT_EQ(CompileAny("X**2+X**2"), 0);
  const double block[6] = {};
  for (double x : {2.0, 3.0, 2.0, -3.0, 0.0, 3.0})
    ExpectSameAsReference("X**2+X**2", x, 0, 0, block);
  // A power that failed is not remembered as a result.
  ASSERT_EQ(CompileAny("(X**Y)*0+X**Y"), 0);
  int16_t error = 0;
  EvaluateCompiled(TheCompiledFormula(), 0, 0, 0, 0, block, error);
  EXPECT_EQ(error, 5);
}

}  // namespace
}  // namespace korvelan

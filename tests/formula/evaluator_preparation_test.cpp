// The evaluator's own steps fuse neighbouring steps and know the depth of
// the stack at the end; a fused step must give what its two steps give one
// after the other, error numbers and their order included.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/Evaluator.h"
#include "formula/EvaluatorSteps.h"
#include "formula/MathOperations.h"
#include "formula_test_util.h"
#include "support/ReferenceEvaluator.h"

namespace korvelan {
namespace {

using formula_test::CompileAny;
using K = EvaluatorKind;

// The cast holds because EvaluatorKind keeps the numbers of StepKind for the steps that are not
// fused, so fused and plain kinds can stand in one list.
constexpr K Plain(StepKind kind) {
  return static_cast<K>(kind);
}

// Reads the prepared steps up to and including the first kFinish or kEnd; entries behind it are
// not looked at. Each expected list must therefore name its terminator too, and a formula must
// have been compiled or prepared before the call.
std::vector<K> KindsOfEvaluatorSteps() {
  const CompiledFormula& f = TheCompiledFormula();
  std::vector<K> kinds;
  for (const EvaluatorStep& step : f.EvaluatorSteps) {
    kinds.push_back(step.kind);
    if (step.kind == K::kFinish || step.kind == Plain(StepKind::kEnd)) break;
  }
  return kinds;
}

// A formula and the complete list of kinds expected for it, terminator included.
struct FusionCase {
  const char* text;
  std::vector<K> kinds;
};

// Both the test of the kinds and the comparison with the reference use this table, so a new row is
// covered by each. In A*X+B the product is one step and adding B is fused with the finish, yet a
// kFinish entry still closes the list. X**SIN(X) pins a pair that stays unfused, and X*G+Y a list
// that breaks off at the G and closes with kEnd.
const std::vector<FusionCase>& FusionCases() {
  static const std::vector<FusionCase> cases = {
      {"A*X+B",
       {Plain(StepKind::kCoefficientMultiplyVariable), K::kAddCoefficientFinish, K::kFinish}},
      {"A*EXP(-B*X)+C",
       {K::kPushCoefficientThenConstantMinusProduct, K::kExpMultiply, K::kAddCoefficientFinish,
        K::kFinish}},
      {"EXP(-B*X)*A",
       {K::kConstantMinusProduct, Plain(StepKind::kExp), Plain(StepKind::kMultiplyCoefficient),
        K::kFinish}},
      {"C+EXP(-B*X)", {K::kPushCoefficientThenConstantMinusProduct, K::kExpAdd, K::kFinish}},
      {"A+B*X", {K::kPushCoefficientThenProduct, K::kAddFinish, K::kFinish}},
      {"A*EXP(X)+B*SIN(X)+C*COS(X)+D",
       {Plain(StepKind::kPushCoefficient), Plain(StepKind::kPushVariable), K::kExpMultiply,
        Plain(StepKind::kPushCoefficient), Plain(StepKind::kPushVariable), K::kSinMultiplyAdd,
        Plain(StepKind::kPushCoefficient), Plain(StepKind::kPushVariable), K::kCosMultiplyAdd,
        K::kAddCoefficientFinish, K::kFinish}},
      {"A*SIN(X)",
       {Plain(StepKind::kPushCoefficient), Plain(StepKind::kPushVariable), K::kSinMultiply,
        K::kFinish}},
      {"A-COS(X)",
       {Plain(StepKind::kPushCoefficient), Plain(StepKind::kPushVariable), K::kCosSubtract,
        K::kFinish}},
      {"A+LN(X)",
       {Plain(StepKind::kPushCoefficient), Plain(StepKind::kPushVariable), K::kLnAdd, K::kFinish}},
      {"A/SQRT(X)",
       {Plain(StepKind::kPushCoefficient), Plain(StepKind::kPushVariable), K::kSqrtDivide,
        K::kFinish}},
      {"X**SIN(X)",
       {Plain(StepKind::kPushVariable), Plain(StepKind::kPushVariable), Plain(StepKind::kSin),
        Plain(StepKind::kPower), K::kFinish}},
      {"C+(A+X)*(B+Y)",
       {Plain(StepKind::kPushCoefficient), Plain(StepKind::kCoefficientAddVariable),
        Plain(StepKind::kCoefficientAddVariable), K::kMultiplyAdd, K::kFinish}},
      {"C-(A+X)*(B+Y)",
       {Plain(StepKind::kPushCoefficient), Plain(StepKind::kCoefficientAddVariable),
        Plain(StepKind::kCoefficientAddVariable), K::kMultiplySubtract, K::kFinish}},
      {"SIN(X)+2",
       {Plain(StepKind::kPushVariable), Plain(StepKind::kSin), K::kAddConstantFinish, K::kFinish}},
      {"(A+X)-(B+Y)",
       {Plain(StepKind::kCoefficientAddVariable), Plain(StepKind::kCoefficientAddVariable),
        K::kSubtractFinish, K::kFinish}},
      {"(A+X)*(B+Y)",
       {Plain(StepKind::kCoefficientAddVariable), Plain(StepKind::kCoefficientAddVariable),
        K::kMultiplyFinish, K::kFinish}},
      {"(A+X)/(B+Y)",
       {Plain(StepKind::kCoefficientAddVariable), Plain(StepKind::kCoefficientAddVariable),
        K::kDivideFinish, K::kFinish}},
      {"X*G+Y",
       {Plain(StepKind::kPushVariable), Plain(StepKind::kNoOperation), Plain(StepKind::kEnd)}},
  };
  return cases;
}

TEST(EvaluatorPreparation, FusesTheFrequentNeighboursOnce) {
  for (const FusionCase& c : FusionCases()) {
    // A failed compile stops the test, since the steps would not belong to this text; a wrong list
    // is only recorded, so the remaining rows still run.
    ASSERT_EQ(CompileAny(c.text), 0) << c.text;
    EXPECT_EQ(KindsOfEvaluatorSteps(), c.kinds) << c.text;
  }
}

// The end says whether exactly one value is left: two values are error 20.
TEST(EvaluatorPreparation, EndsWithTheStackErrorWhenTwoValuesAreLeft) {
  CompiledFormula& f = TheCompiledFormula();
  f = CompiledFormula{};
  f.CodeLength = 2;
  f.Codes[1] = code::kLetterX;
  f.Codes[2] = code::kLetterY;
  PrepareCompiledFormula(f);
  EXPECT_EQ(KindsOfEvaluatorSteps(),
            (std::vector<K>{Plain(StepKind::kPushVariable), Plain(StepKind::kPushVariable),
                            Plain(StepKind::kEnd)}));
  int16_t error = 0;
  EvaluateCompiled(TheCompiledFormula(), 0, 1, 2, 3, nullptr, error);
  EXPECT_EQ(error, runtime_error::kStack);
}

// The operands at the edges of the guard of * and /, of the range checks
// and of the functions' domains, so that an error can arise in either half
// of a fused step.
std::vector<double> GuardEdgeValues() {
  std::vector<double> values = formula_test::EdgeValues();
  for (double edge : {kGuardLow, kGuardHigh}) {
    // Takes each edge itself, the nearest double towards zero and the nearest one towards 1e300,
    // so a comparison that is off by one bit or confuses < with <= shows up. Two edges, three
    // values and two signs add 12 entries to the shared ones.
    for (double v : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 1e300)}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  // Negative zero equals zero under ==, but its sign can survive into a result, where the bitwise
  // comparison below sees it.
  values.push_back(-0.0);
  values.push_back(std::numeric_limits<double>::denorm_min());
  return values;
}

TEST(EvaluatorPreparation, FusedStepsGiveWhatTheCodesGiveOneByOne) {
  std::vector<std::string> formulas = {
      "X*Y", "X/Y", "A*X", "X/A", "X*Y+A", "A/X+Y/B", "(X+Y)/(A+B)", "EXP(X*Y)/A", "Y-EXP(-A*X)"};
  for (const FusionCase& c : FusionCases()) formulas.push_back(c.text);
  const std::vector<double> values = GuardEdgeValues();
  for (const std::string& formula : formulas) {
    ASSERT_EQ(CompileAny(formula), 0) << formula;
    for (double a : values) {
      for (double x : values) {
        for (double y : {0.0, 1.0, -2.5, kGuardHigh, 1e19, 1e-19, -1e38}) {
          const double block[6] = {a, x + 1, -a, 2, 0.5, 3};
          int16_t fast_error = -1;
          int16_t reference_error = -1;
          const double fast = EvaluateCompiled(TheCompiledFormula(), 0, x, y, a, block, fast_error);
          const double reference = reference::EvaluateCompiled(0, x, y, a, block, reference_error);
          ASSERT_EQ(fast_error, reference_error)
              << formula << " a=" << a << " x=" << x << " y=" << y;
          if (fast_error == 0) {
            ASSERT_EQ(std::memcmp(&fast, &reference, sizeof fast), 0)
                << formula << " a=" << a << " x=" << x << " y=" << y;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvelan

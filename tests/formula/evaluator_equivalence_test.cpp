// The evaluator runs prepared steps with operands fused into operators and
// powers remembered; it must give exactly what the codes give, run one by one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "formula_test_util.h"
#include "reference_evaluator.h"

namespace korvelan {
namespace {

using formula_test::CompileAny;

std::string StepsOf() {
  const CompiledFormula& f = TheCompiledFormula();
  static const char* const kNames[] = {"fail", "push c", "push l", "+",   "-",  "*",   "/",
                                       "**",   "+c",     "-c",     "*c",  "/c", "**c", "+l",
                                       "-l",   "*l",     "/l",     "**l", "fn"};
  static_assert(std::size(kNames) == kStepKinds);
  std::string out;
  for (int i = 0; i < f.StepCount; ++i) {
    if (!out.empty()) out += ", ";
    out += kNames[static_cast<int>(f.Steps[i].kind)];
    out += ' ';
    out += std::to_string(f.Steps[i].argument);
  }
  return out;
}

TEST(CodePreparation, FusesEachOperandWithTheOperatorThatFollowsIt) {
  struct Case {
    const char* text;
    const char* steps;
  };
  const Case cases[] = {
      {"A*X+B", "push l 0, *l 6, +l 1"},
      {"X**2", "push l 6, **c 1"},
      {"-X", "push c 1, -l 6"},
      {"2*SIN(X)**2", "push c 1, push l 6, fn 0, **c 2, * 0"},
      {"(A+B)/(C-D)", "push l 0, +l 1, push l 2, -l 3, / 0"},
      {"X+Y*Z", "push l 6, push l 7, *l 8, + 0"},
      {"G*X", "fail 0"},  // cut at the first code without operation
      {"X*G+Y", "push l 6, fail 0"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(CompileAny(c.text), 0) << c.text;
    EXPECT_EQ(StepsOf(), c.steps) << c.text;
  }
}

// Evaluates with both and demands the same error and the same bits.
void ExpectSameAsReference(const std::string& text, double x, double y, double z,
                           const double* block) {
  int16_t fast_error = -1;
  int16_t reference_error = -1;
  const double fast = EvaluateCompiled(0, x, y, z, block, fast_error);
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
  EvaluateCompiled(0, 0, 0, 0, block, error);
  EXPECT_EQ(error, 5);
}

}  // namespace
}  // namespace korvelan

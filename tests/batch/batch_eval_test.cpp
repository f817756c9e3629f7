// korvelan eval as a process: F(X) to 17 digits as the interactive value
// command computes it, the evaluator's errors, compile errors, negative
// numbers as values.

#include <gtest/gtest.h>

#include <cstdlib>

#include "BatchTestSupport.h"
#include "batch/BatchExit.h"
#include "calc/RealFunction.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "platform/Cp437.h"
#include "state/AppState.h"
#include "ui/NumberSyntax.h"

namespace korvelan {
namespace {

using batchtest::RunKorvelan;

// The value command's F at x typed as `x_text`, with A and B typed.
double InteractiveValue(const std::string& formula, const char* a, const char* b,
                        const char* x_text) {
  ResetAppState();
  AppState& app = App();
  app.FormulaText = formula;
  int16_t error = 0;
  CompileFunction(app.FormulaText, app.CoefficientCount, error);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(ParseReal(a, app.Coefficients[1]));
  EXPECT_TRUE(ParseReal(b, app.Coefficients[2]));
  double x = 0;
  EXPECT_TRUE(ParseReal(x_text, x));
  int16_t status = 0;
  const double v = CurrentFunction()(x, status);
  EXPECT_EQ(status, 0);
  return v;
}

TEST(BatchEval, ValuesAreTheInteractiveOnesToTheLastBit) {
  const auto r =
      RunKorvelan({"eval", "A*EXP(B*X)+SIN(X)/3", "0.1", "-2.5", "7", "A=2.000975", "B=0.29982"});
  ASSERT_EQ(r.code, 0) << r.err;
  const char* xs[] = {"0.1", "-2.5", "7"};
  const char* line = r.out.c_str();
  for (const char* x : xs) {
    char* end = nullptr;
    std::strtod(line, &end);  // the abscissa as read
    const double value = std::strtod(end, &end);
    EXPECT_EQ(value, InteractiveValue("A*EXP(B*X)+SIN(X)/3", "2.000975", "0.29982", x)) << x;
    line = end + 1;
  }
}

TEST(BatchEval, NegativeNumbersAreValues) {
  const auto r = RunKorvelan({"eval", "X*A", "-2", "A=3"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "-2 -6\n");
}

TEST(BatchEval, EvaluatorErrorsGiveTheirNumberAndMessage) {
  int16_t count = 0, error = 0;
  std::string text = "LN(X*A)";
  CompileFunction(text, count, error);
  ASSERT_EQ(error, 0);
  int16_t ln_error = 0;
  const double block[6] = {1};
  EvaluateFormula(TheCompiledFormula(), 0, 0, block, ln_error);
  ASSERT_NE(ln_error, 0);
  const auto r = RunKorvelan({"eval", "LN(X*A)", "1", "0", "A=1", "--json"});
  EXPECT_EQ(r.code, batch::kExitEvaluationError);
  const std::string expected =
      "[{\"x\": 1, \"value\": 0, \"error\": 0, \"message\": \"\"}, "
      "{\"x\": 0, \"value\": null, \"error\": " +
      std::to_string(ln_error) + ", \"message\": \"" + Cp437ToUtf8(RuntimeErrorText(ln_error)) +
      "\"}]\n";
  EXPECT_EQ(r.out, expected);
}

TEST(BatchEval, CompileErrorsGiveTheirNumberAndMessage) {
  std::string text = "A*(X";
  int16_t count = 0, error = 0;
  CompileFunction(text, count, error);
  ASSERT_NE(error, 0);
  const auto r = RunKorvelan({"eval", "A*(X", "1", "A=1"});
  EXPECT_EQ(r.code, batch::kExitCompileError);
  EXPECT_EQ(r.err, "korvelan : Erreur de compilation " + std::to_string(error) + " : " +
                       Cp437ToUtf8(CompileErrorText(error)) + "\n");
}

}  // namespace
}  // namespace korvelan

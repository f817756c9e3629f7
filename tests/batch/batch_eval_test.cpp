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
  // The application state is shared by the whole process, so each call starts from a clean one and
  // nothing is left of the previous abscissa's run.
  ResetAppState();
  AppState& app = App();
  app.FormulaText = formula;
  int16_t error = 0;
  // Compilation has to come before CurrentFunction, which takes no formula and works from what was
  // compiled last.
  CompileFunction(app.FormulaText, app.CoefficientCount, error);
  EXPECT_EQ(error, 0);
  // Coefficients are typed as text and stored from index 1, A first. Passing doubles instead would
  // leave the reading of the decimals untested.
  EXPECT_TRUE(ParseReal(a, app.Coefficients[1]));
  EXPECT_TRUE(ParseReal(b, app.Coefficients[2]));
  double x = 0;
  EXPECT_TRUE(ParseReal(x_text, x));
  int16_t status = 0;
  const double v = CurrentFunction()(x, status);
  EXPECT_EQ(status, 0);
  return v;
}

TEST(BatchEval, ProgramFormValuesAreTheInteractiveOnesToTheLastBit) {
  const auto r = RunKorvelan(
      {"eval", "--program", "A*EXP(B*X)+SIN(X)/3", "0.1", "-2.5", "7", "A=2.000975", "B=0.29982"});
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

TEST(BatchEval, CompileErrorsShowWhere) {
  std::string text = "A*(X";
  int16_t count = 0, error = 0;
  CompileFunction(text, count, error);
  ASSERT_NE(error, 0);
  // The number and message, the formula as typed, a caret under the place.
  const struct {
    const char* formula;
    std::string first_line;
    const char* caret;
  } cases[] = {
      {"A*(X",
       "Erreur " + std::to_string(error) +
           " à la compilation, caractère 3 : " + Cp437ToUtf8(CompileErrorText(error)),
       "  ^"},
      {"tau*X+*2", "Erreur 17 à la compilation, caractère 7 : ", "      ^"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    for (const char* program : {"", "--program"}) {
      std::vector<std::string> args = {"eval", c.formula, "1", "tau=1", "A=1"};
      if (*program) args.insert(args.begin() + 1, program);
      const auto r = RunKorvelan(args);
      EXPECT_EQ(r.code, batch::kExitCompileError);
      EXPECT_EQ(r.err.rfind("korvelan : " + c.first_line, 0), 0u) << r.err;
      EXPECT_NE(r.err.find(std::string("\n") + c.formula + "\n" + c.caret + "\n"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
    }
  }
  // In a fit too.
  const auto fit =
      RunKorvelan({"fit", batchtest::DataPath("reference.txt"), "A*(X", "--start", "A=1"});
  EXPECT_EQ(fit.code, batch::kExitCompileError);
  EXPECT_NE(fit.err.find("\nA*(X\n  ^\n"), std::string::npos) << fit.err;
}

TEST(BatchEval, TheWideFormIsDoublesEndToEnd) {
  // The shortest text of each double: 0.1 stays 0.1, not a 6-byte real.
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"eval", "A*X", "0.1", "A=1"}, "0.1 0.1\n"},
      {{"eval", "amp*EXP(-X/tau)", "0", "amp=3", "tau=2"}, "0 3\n"},
      {{"eval", "x^2 + Tau", "3", "tau=0.5"}, "3 9.5\n"},
      {{"eval", "--program", "A*X", "0.1", "A=1"}, nullptr},
  };
  for (const auto& c : cases) {
    const auto r = RunKorvelan(c.args);
    ASSERT_EQ(r.code, 0) << r.err;
    if (c.out != nullptr) {
      EXPECT_EQ(r.out, c.out);
    } else {
      // The program's f(x): X read into a 6-byte real, echoed as such.
      EXPECT_NE(r.out, "0.1 0.1\n");
      EXPECT_EQ(r.out.rfind("0.1000000000", 0), 0u) << r.out;
    }
  }
  const auto json = RunKorvelan({"eval", "--program", "A*X", "0.1", "A=1", "--json"});
  double x6 = 0;
  ASSERT_TRUE(ParseReal("0.1", x6));
  EXPECT_EQ(batchtest::JsonNumber(json.out, "x"), x6);
}

TEST(BatchEval, TheProgramFormRefusesWhatTheProgramCannotHold) {
  for (const char* formula : {"tau*X", "A*X+G"}) {
    SCOPED_TRACE(formula);
    const auto r = RunKorvelan({"eval", "--program", formula, "1", "tau=1", "A=1", "G=1"});
    EXPECT_EQ(r.code, batch::kExitMethodRefused) << r.err;
    EXPECT_NE(r.err.find("lettres A à F"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace korvelan

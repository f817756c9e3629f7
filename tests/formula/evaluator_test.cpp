#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "formula/CompiledFormula.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "formula/MathOperations.h"
#include "formula_test_util.h"
#include "platform/Real6.h"

namespace korvelan {
namespace {

using formula_test::CompileAny;
using formula_test::EvaluateAt;
using formula_test::Evaluation;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Writes a code list by hand, as no compiler would produce it.
void LoadCodes(std::initializer_list<int16_t> codes, std::initializer_list<double> constants) {
  CompiledFormula& f = TheCompiledFormula();
  f = CompiledFormula{};
  // The count is raised before the store, so entries start at index 1 and CodeLength ends as the
  // index of the last code. Nothing here checks the capacity; callers keep their lists short.
  for (int16_t c : codes) f.Codes[++f.CodeLength] = c;
  for (double v : constants) f.Constants[++f.ConstantCount] = v;
  PrepareCompiledFormula(f);
}

TEST(Evaluator, RunsTheCodeOfAFunction) {
  std::string text = "A*X+B";
  int16_t count = 0;
  int16_t error = -1;
  CompileFunction(text, count, error);
  ASSERT_EQ(error, 0);
  const double block[6] = {2, 1, 99, 99, 99, 99};
  error = -1;
  EXPECT_EQ(EvaluateFormula(TheCompiledFormula(), 0, 3, block, error), 7);
  EXPECT_EQ(error, 0);
}

TEST(Evaluator, ReadsLettersFromTheBlockAndTheVariables) {
  ASSERT_EQ(CompileAny("A+10*B+100*C+1000*D+10000*E+100000*F"), 0);
  const double block[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(EvaluateAt(0, 0, 0, block).value, 654321);

  ASSERT_EQ(CompileAny("X+10*Y+100*Z"), 0);
  EXPECT_EQ(EvaluateAt(1, 2, 3).value, 321);
  int16_t error = -1;
  EXPECT_EQ(EvaluateFormula(TheCompiledFormula(), 0, 1, block, error), 1);  // y = z = 0
  EXPECT_EQ(error, 0);
}

TEST(Evaluator, RefusesEveryDerivative) {
  ASSERT_EQ(CompileAny("X"), 0);
  const double block[6] = {};
  for (int16_t selector : std::initializer_list<int16_t>{1, 2, 6, -1, 100}) {
    int16_t error = 0;
    EvaluateCompiled(TheCompiledFormula(), selector, 1, 0, 0, block, error);
    EXPECT_EQ(error, 100) << selector;
    error = 0;
    EvaluateFormula(TheCompiledFormula(), selector, 1, block, error);
    EXPECT_EQ(error, 100) << selector;
  }
  LoadCodes({code::kAdd}, {});  // not even run
  int16_t error = 0;
  EvaluateCompiled(TheCompiledFormula(), 3, 1, 0, 0, block, error);
  EXPECT_EQ(error, 100);
}

struct FormulaCase {
  const char* text;
  double x;
  double expected;  // the value, when the error is 0
  int16_t error;
  double tolerance = 0;  // relative; 0 asks for the exact value
};

void ExpectCases(std::initializer_list<FormulaCase> cases) {
  for (const FormulaCase& c : cases) {
    ASSERT_EQ(CompileAny(c.text), 0) << c.text;
    const Evaluation e = EvaluateAt(c.x);
    EXPECT_EQ(e.error, c.error) << c.text << " at x = " << c.x;
    // After an error the value has no meaning for the test, so expected is just a placeholder in
    // rows with an error number.
    if (c.error != 0 || e.error != 0) continue;
    if (c.tolerance == 0) {
      EXPECT_EQ(e.value, c.expected) << c.text << " at x = " << c.x;
    } else {
      EXPECT_NEAR(e.value, c.expected, std::fabs(c.expected) * c.tolerance)
          << c.text << " at x = " << c.x;
    }
  }
}

TEST(Evaluator, ChecksTheResultAtTheEnd) {
  // The last check turns a tiny result into 0 and a huge one into error 21, while the two limits
  // themselves pass unchanged.
  ExpectCases({
      {"X", 1e-37, 0, 0},
      {"X", -1e-37, 0, 0},
      {"X", 2e36, 0, 21},
      {"X", -2e36, 0, 21},
      {"X", 5e35, 5e35, 0},
      {"X*1E-20", 1e-17, 0, 0},  // the guard of "*" gives 0
      {"X", kHugeMagnitude, kHugeMagnitude, 0},
      {"X", kTinyMagnitude, kTinyMagnitude, 0},
  });
}

TEST(Evaluator, ChecksAfterFunctionsButNotAfterPushesOrOperators) {
  // Rows come in pairs around the place of the check. X*1E-10 survives 2e37 because the push is
  // unchecked, while ABS(X)*1E-10 stops at the function. In X/SIN(X) the sine of 1e-37 is turned
  // into 0, so the division reports error 4.
  ExpectCases({
      // A pushed value or an operator result beyond 1E36 goes on.
      {"X*1E-10", 2e37, 2e27, 0, 1e-12},
      {"(X+X)/1E20", 1e37, 2e17, 0, 1e-12},
      {"X/1E20*1E20", 1e-30, 0, 0},  // the guard of "/" gives 0 first
      // A function result beyond 1E36 stops at once.
      {"ABS(X)*1E-10", 2e37, 0, 21},
      {"FACT(X)", 33, 0, 21},
      {"FACT(X)", 32, 2.631308369336935e35, 0, 1e-12},
      // A tiny function result becomes 0 before the next operator.
      {"ABS(X)*1E30", 1e-37, 0, 0},
      {"X/SIN(X)", 1e-37, 0, 4},
      {"EXP(X)", 80, 5.540622384e34, 0, 1e-9},
      {"EXP(X)", 81, 0, 11},
      {"EXP(X)*1E3", 80, 0, 21},
      // A failing function keeps its argument: beyond 1E36 it is error 21.
      {"LN(X)", -2e36, 0, 21},
      {"LN(X)", -2e35, 0, 12},
      {"SQRT(X)", -5e36, 0, 21},
  });
}

TEST(Evaluator, ReportsBrokenCode) {
  // These texts compile without error and fail only when run. In 2X+A the "+" joins X and A, and
  // the 2 stays below the sum: two values, error 20.
  ExpectCases({
      {"2X+A", 1, 0, 20},
      {"X+SIN", 1, 0, 3},
      {"SIN+X", 1, 0, 3},
      {"*X", 1, 0, 3},
      {"X+", 1, 0, 3},
      {"G*X", 1, 0, 3},
      {"W", 1, 0, 3},
      {"SIN", 1, 0, 3},
      {"(SIN)X", 1, 0, 3},  // a function without operand
      {"LN", 1, 0, 3},
  });
  struct Raw {
    std::initializer_list<int16_t> codes;
    int16_t error;
  };
  const Raw raw[] = {
      {{code::kAdd, code::kConstant, code::kConstant}, 3},  // starts with "+"
      {{code::kConstant, code::kConstant}, 20},
      {{}, 20},
      {{code::kConstant, 10}, 3},
      {{code::kConstant, 89}, 3},
      {{code::kConstant, 90}, 3},
      {{code::kConstant, 0}, 3},
      {{code::kConstant, -5}, 3},
      {{code::kConstant, 16}, 3},
      {{code::kConstant, 40}, 3},
      {{code::kConstant, 59}, 3},
      {{code::kConstant, 60}, 3},
      {{code::kConstant, 70}, 3},
      {{code::kConstant, 80}, 3},
  };
  for (const Raw& r : raw) {
    // Two constants are loaded for every row, enough for each list, so a short pool is never the
    // cause of the error.
    LoadCodes(r.codes, {1, 2});
    EXPECT_EQ(EvaluateAt(1).error, r.error);
  }
}

TEST(Evaluator, NeverReadsBeyondThePool) {
  CompiledFormula& f = TheCompiledFormula();
  f = CompiledFormula{};
  // One push more than the pool has entries, so the last one must end in error 3 instead of
  // reading past the array.
  for (int i = 0; i < kMaxConstants + 1; ++i) f.Codes[++f.CodeLength] = code::kConstant;
  f.ConstantCount = kMaxConstants;
  PrepareCompiledFormula(f);
  EXPECT_EQ(EvaluateAt(1).error, 3);
  f.CodeLength = kMaxCodes + 50;  // a length beyond the list is cut to it
  PrepareCompiledFormula(f);
  EXPECT_NE(EvaluateAt(1).error, 0);
  // A negative length acts as an empty list: no value is left, hence error 20.
  f.CodeLength = -4;
  PrepareCompiledFormula(f);
  EXPECT_EQ(EvaluateAt(1).error, 20);
}

TEST(Evaluator, RefusesValuesThatASixByteRealCannotHold) {
  ASSERT_EQ(CompileAny("NEG(X)"), 0);
  for (double bad : {kNaN, kInf, -kInf, 1e300, -2e38}) {
    EXPECT_EQ(EvaluateAt(bad).error, 21) << bad;
    const double block[6] = {bad, 0, 0, 0, 0, 0};
    // The factor 0 must not hide the bad operand: reading A already gives error 21.
    ASSERT_EQ(CompileAny("0*A"), 0);
    EXPECT_EQ(EvaluateAt(1, 0, 0, block).error, 21) << bad;
    ASSERT_EQ(CompileAny("0*B+X"), 0);  // slot A is never read
    EXPECT_EQ(EvaluateAt(1, 0, 0, block).error, 0) << bad;
    ASSERT_EQ(CompileAny("0**Y"), 0);
    EXPECT_EQ(EvaluateAt(1, bad, 0).error, 21) << bad;
    // The next round and the check after the loop both expect NEG(X) to be the compiled formula.
    ASSERT_EQ(CompileAny("NEG(X)"), 0);
  }
  EXPECT_EQ(EvaluateAt(kReal6Max).error, 0);
}

TEST(Evaluator, SumsBeyondTheRangeOverflow) {
  // 1.7E38+1E38 fails at the sum, before the factor 1E-30 could bring it back into range; 1.65E38
  // still fits and goes on.
  ExpectCases({
      {"1.7E38+1.7E38", 0, 0, 21},
      {"-1.7E38-1.7E38", 0, 0, 21},
      {"(1.7E38+X)*1E-30", 1e38, 0, 21},
      {"(1.7E38-X)*1E-30", 1e38, 7e7, 0, 1e-6},
      {"(1.5E38+1.5E37)*1E-30", 0, 1.65e8, 0, 1e-6},
  });
}

TEST(Evaluator, CopiesTheBlockAndKeepsNothingBetweenCalls) {
  ASSERT_EQ(CompileAny("A*X+B"), 0);
  double block[6] = {2, 1, 0, 0, 0, 0};
  EXPECT_EQ(EvaluateAt(3, 0, 0, block).value, 7);
  EXPECT_EQ(block[0], 2);
  // No recompile in between: 5*3+1 gives 16 only if the block is read anew at each call.
  block[0] = 5;
  EXPECT_EQ(EvaluateAt(3, 0, 0, block).value, 16);
  // An evaluation that failed leaves nothing for the next one.
  ASSERT_EQ(CompileAny("LN(X)+1"), 0);
  EXPECT_EQ(EvaluateAt(-1).error, 12);
  const Evaluation e = EvaluateAt(1);
  EXPECT_EQ(e.error, 0);
  EXPECT_EQ(e.value, 1);
}

TEST(Evaluator, FollowsPrecedenceAndSigns) {
  // Powers group from the left, so 2**3**2 is 8**2 = 64 and not 2**9 = 512. The sign applies after
  // the power, giving -9 for -X**2, and the second minus of 1.5E-3-3 is a subtraction, not part of
  // the exponent.
  ExpectCases({
      {"2**3**2", 0, 64, 0, 1e-12},
      {"-X**2", 3, -9, 0, 1e-12},
      {"-X*2+1", 3, -5, 0},
      {"1.5E-3-3", 0, -2.9985, 0, 1e-12},
      {"A-B-C", 0, -1, 0},
      {"2*SIN(X)**2", 1, 2 * std::sin(1.0) * std::sin(1.0), 0, 1e-12},
      {"(X+1)*(X-1)", 3, 8, 0},
      {"8/2/2", 0, 2, 0},
      {"-(X)+A", 3, -2, 0},
      {"PI", 0, kProgramPi, 0},
  });
}

}  // namespace
}  // namespace korvelan

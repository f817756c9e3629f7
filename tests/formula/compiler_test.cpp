#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formula/CompiledFormula.h"
#include "formula/Compiler.h"
#include "formula_test_util.h"
#include "platform/Real6.h"

namespace korvelan {
namespace {

using formula_test::CompileAny;
using formula_test::PostfixTokens;

// Nested(2, "X") gives "((X))", which adds two characters to the length for each pair.
std::string Nested(int pairs, const std::string& inner) {
  return std::string(pairs, '(') + inner + std::string(pairs, ')');
}

std::string Repeated(int times, const std::string& piece) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// The expected tokens are separated by one blank. A leading sign appears as a pushed 0 and a
// two-operand operator, so "+X" reads "0 X +".
struct PostfixCase {
  const char* text;
  const char* postfix;
};

// Two rules stand out in the cases. Powers group from the left, so 2**3**2 is 8**2 = 64 and not
// 2**9 = 512. A leading sign binds weaker than the operators * and **, so -X**2 at X = 3 is 0 - 9
// = -9. Formulas such as "*X", "X+" or "2X+A" also compile without error, though their codes do
// not balance operands and operators.
TEST(FormulaCompiler, EmitsPostfixCode) {
  const PostfixCase cases[] = {
      {"A*EXP(-B*X)+C", "A 0 B X * - EXP * C +"},
      {"A*X+B", "A X * B +"},
      {"X+SIN", "X SIN +"},
      {"SIN(COS(X))", "X COS SIN"},
      {"2*SIN(X)**2", "2 X SIN 2 ** *"},
      {"EXP(X)*A", "X EXP A *"},
      {"A-B-C", "A B - C -"},
      {"A-B*C", "A B C * -"},
      {"A*B-C", "A B * C -"},
      {"A**B*C", "A B ** C *"},
      {"A/B/C", "A B / C /"},
      {"A+B*C**D", "A B C D ** * +"},
      {"A**B**C", "A B ** C **"},
      {"2**3**2", "2 3 ** 2 **"},
      {"-X**2", "0 X 2 ** -"},
      {"-A*B", "0 A B * -"},
      {"+X", "0 X +"},
      {"-(X)+A", "0 X - A +"},
      {"(((X)))+A", "X A +"},
      {"A*(-X)", "A 0 X - *"},
      {"(A+B)*(C-D)", "A B + C D - *"},
      {"PI*X", "3.141592654 X *"},
      {"1.5E-3-3", "0.0015 3 -"},
      {"1.5E+3*X", "1500 X *"},
      {"2X+A", "2 X A +"},
      {"SIN+X", "X SIN +"},
      {"SIN-COS(X)", "X COS SIN -"},
      {"*X", "X *"},
      {"X+", "X +"},
      {"SQRT(ABS(X))**0.5", "X ABS SQRT 0.5 **"},
      {"COTANH(X)+FACT(3)+POS(X)", "X COTANH 3 FACT + X POS +"},
  };
  for (const PostfixCase& c : cases) {
    // Stops at the first text that fails, because the tokens of a failed compilation mean nothing.
    ASSERT_EQ(CompileAny(c.text), 0) << c.text;
    EXPECT_EQ(PostfixTokens(), c.postfix) << c.text;
  }
}

TEST(FormulaCompiler, EveryFunctionNameHasItsCode) {
  for (int i = 0; i < kFunctionCount; ++i) {
    std::string text = std::string(FunctionNames[i]) + "(X)";
    ASSERT_EQ(CompileAny(text), 0) << text;
    const CompiledFormula& f = TheCompiledFormula();
    ASSERT_EQ(f.CodeLength, 2);
    EXPECT_EQ(f.Codes[1], code::kLetterX);
    // FunctionNames counts from 0, but FunctionCode and Codes count from 1, hence i + 1 here and X
    // at Codes[1].
    EXPECT_EQ(f.Codes[2], FunctionCode(i + 1)) << text;
  }
  // Literal numbers pin the code values, which the loop alone could not since it takes them from
  // FunctionCode itself. The codes are not contiguous: counting on from 61 would give 73 for the
  // 13th function and 86 for the 26th.
  EXPECT_EQ(FunctionCode(1), 61);   // SIN
  EXPECT_EQ(FunctionCode(13), 74);  // EXP
  EXPECT_EQ(FunctionCode(26), 88);  // POS
}

TEST(FormulaCompiler, LettersHaveTheirCodesAndAreCountedOnce) {
  ASSERT_EQ(CompileAny("A+Z+I+J+R+S+W+A+Z"), 0);
  const CompiledFormula& f = TheCompiledFormula();
  const int16_t expected[] = {31, 58, 11, 39, 11, 41, 11, 49, 11, 51, 11, 55, 11, 31, 11, 58, 11};
  ASSERT_EQ(f.CodeLength, 17);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(f.Codes[i + 1], expected[i]) << i;
  // Nine letters are typed, but A and Z come twice, which leaves seven.
  EXPECT_EQ(f.LetterCount, 7);
  EXPECT_EQ(f.ConstantCount, 0);
}

TEST(FormulaCompiler, ConstantsEnterThePoolInCodeOrder) {
  // Both signs put a zero in the pool, so it holds 0, 2, PI, 0.1, 0, 3 from index 1 on.
  ASSERT_EQ(CompileAny("-(2*X+PI)**0.1+(-3)"), 0);
  EXPECT_EQ(PostfixTokens(), "0 2 X * 3.141592654 + 0.1 ** - 0 3 - +");
  const CompiledFormula& f = TheCompiledFormula();
  EXPECT_EQ(f.ConstantCount, 6);
  // Constants are the 6-byte reals nearest to what was typed; PI too.
  EXPECT_EQ(f.Constants[4], RoundToReal6(0.1));
  EXPECT_EQ(f.Constants[3], RoundToReal6(4 * std::atan(1.0)));
}

struct ErrorCase {
  std::string text;
  int16_t error;
};

TEST(FormulaCompiler, ReportsTheFirstErrorMet) {
  // Blanks do not count towards the limit of 100: "1" and 33 times "+11" make 1 + 99 characters
  // and pass with or without blanks, while one more digit gives 12. A name of 12 letters is merely
  // unknown (8), one of 13 gives 16. A constant may also have 12 characters, and 13 give 20. A
  // value too large for a 6-byte real is an error (1E39), one too small is accepted (1E-40).
  const ErrorCase cases[] = {
      // Empty, too long.
      {"", 11},
      {" \t  ", 11},
      {"1" + Repeated(33, "+11"), 0},
      {"1 " + Repeated(33, " + 11\t"), 0},
      {"11" + Repeated(33, "+11"), 12},
      {"11" + Repeated(33, "+ 11"), 12},
      // Characters that start no token.
      {"A*X^2", 4},
      {"X)", 4},
      {"X,Y", 4},
      {"X;1", 4},
      {"X+\x82", 4},  // é
      {"X=1", 4},
      {"X\x01", 4},
      {"A*X**2", 0},
      // Two operators in a row.
      {"A*-X", 17},
      {"A**-2", 17},
      {"A***B", 17},
      {"A+/B", 17},
      {"--X", 17},
      {"A*(-X)", 0},
      // Names.
      {"AB", 8},
      {"A1", 8},
      {"SIN2", 8},
      {"SIN X", 8},
      {"PIE", 8},
      {"ABCDEFGHIJKL", 8},
      {"ABCDEFGHIJKLM", 16},
      {"X+SINHSINHSINHX", 16},
      // Parentheses.
      {"()", 14},
      {"X*()", 14},
      {"(X", 16},
      {"((X)", 16},
      {"SIN(X", 16},
      {"(X))", 4},
      // Constants.
      {"1.5E-3*X+A", 0},
      {"1.5.2", 18},
      {"1E5.2", 18},
      {"1E5E2", 19},
      {"1.E5", 20},
      {"1234567890123", 20},
      {"123456789012", 0},
      {"1.2345678901E5", 20},
      {".5*X+A", 21},
      {"0.5*X+A", 0},
      {"5.", 21},
      {"5.*X", 21},
      {"12.E3", 21},
      {"2EXP(X)", 21},
      {"1E+", 21},
      {"1E-", 21},
      {"1E+-5", 21},
      {".E5", 21},
      {"1E39", 21},
      {"1.7E38", 0},
      {"1E-40", 0},
      {"1E-999", 0},
      {"9E999", 21},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(CompileAny(c.text), c.error) << '"' << c.text << '"';
}

TEST(FormulaCompiler, CountsParenthesisedGroupsOverTheWholeFormula) {
  // The limit of 31 is on the total of groups and not on their depth: 16 nested pairs followed by
  // 16 more reach only depth 16, yet make 32 and fail with 13.
  const ErrorCase cases[] = {
      {Nested(31, "X"), 0},
      {Nested(32, "X"), 13},
      {Nested(3, "X") + "+A", 0},
      {Repeated(31, "(X)"), 0},
      {Repeated(32, "(X)"), 13},
      {Nested(16, "X") + "+" + Nested(15, "X"), 0},
      {Nested(16, "X") + "+" + Nested(16, "X"), 13},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(CompileAny(c.text), c.error) << c.text;
  ASSERT_EQ(CompileAny(Nested(31, "-X")), 0);
  EXPECT_EQ(PostfixTokens(), "0 X -");
}

TEST(FormulaCompiler, LongestFormulasFitTheCodeList) {
  // A sign emits two codes, every other character at most one and a
  // parenthesis none: 100 characters give at most 101 codes.
  const std::string text = "-X" + Repeated(49, "+X");
  // The sign and X take 2 characters and the 49 repeats take 98. In codes that is 3 + 98 = 101.
  ASSERT_EQ(text.size(), 100u);
  ASSERT_EQ(CompileAny(text), 0);
  EXPECT_EQ(TheCompiledFormula().CodeLength, 101);
  EXPECT_LE(TheCompiledFormula().CodeLength, kMaxCodes);

  ASSERT_EQ(CompileAny("-1" + Repeated(49, "+1")), 0);
  // The sign's zero, the first 1 and the 49 repeated ones.
  EXPECT_EQ(TheCompiledFormula().ConstantCount, 51);
  EXPECT_EQ(TheCompiledFormula().CodeLength, 101);
}

TEST(FormulaCompiler, NormalisesTheCallersText) {
  struct Case {
    std::string text;
    std::string normalised;
    int16_t error;
  };
  const Case cases[] = {
      {"a*exp(-b*x) + c", "A*EXP(-B*X)+C", 0},
      {" \t x\t+ 1 ", "X+1", 0},
      {"   ", "", 11},
      {"x ^ 2", "X^2", 4},                                         // normalised even when it fails
      {"\x82t\xe9", "\x82T\xe9", 4},                               // only a..z change case
      {Repeated(101, "x") + "  ", Repeated(101, "X") + "  ", 12},  // blanks stay
      {Repeated(100, "x") + " \t ", Repeated(100, "X"), 16},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    int16_t count = 0;
    int16_t error = -1;
    CompileEquationFree(TheCompiledFormula(), text, count, error);
    EXPECT_EQ(text, c.normalised) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(FormulaCompiler, TextEndsAtACharacterOfCodeZero) {
  // The explicit length of 7 keeps the characters after the zero in the string; without it the
  // constructor would stop at the zero and the test would prove nothing.
  ASSERT_EQ(CompileAny(std::string("X+1\0+Q$", 7)), 0);
  EXPECT_EQ(PostfixTokens(), "X 1 +");
}

struct CountCase {
  const char* text;
  int16_t error;
  int16_t count;
};

// The letters besides X must run from A without a gap. The count is written even when the answer
// is 99, and it includes letters that are not coefficients: A*X+Y gives 2.
TEST(CompileFunction, AcceptsXAndTheFirstCoefficients) {
  const CountCase cases[] = {
      {"A*X+B", 0, 2},
      {"A*X", 0, 1},
      {"X*A", 0, 1},
      {"A*X+B+C+D+E+F", 0, 6},
      {"F*X+E+D+C+B+A", 0, 6},
      {"A*X+C", 99, 2},
      {"B*X", 99, 1},
      {"A+B", 99, 1},              // no X
      {"X", 99, 0},                // no coefficient
      {"A*X+B+C+D+E+F+G", 99, 6},  // seven: kept within the six coefficients
      {"A*X+Y", 99, 2},
      {"2", 99, 0},
      {"a*exp(-b*x) + c", 0, 3},
  };
  for (const CountCase& c : cases) {
    std::string text = c.text;
    // Neither start value is a possible result, so a call that forgets to write one of them is
    // noticed.
    int16_t count = -7;
    int16_t error = -1;
    CompileFunction(text, count, error);
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
  }
}

TEST(CompileFunction, LeavesTheCountAloneWhenTheTextDoesNotCompile) {
  for (const char* bad : {"A*X^2", "", "AB*X", "(A*X"}) {
    std::string text = bad;
    int16_t count = 4;
    int16_t error = 0;
    CompileFunction(text, count, error);
    EXPECT_NE(error, 0) << bad;
    // 99 is excluded because it comes from the letter check after a successful compilation, and
    // that path does write the count.
    EXPECT_NE(error, 99) << bad;
    EXPECT_EQ(count, 4) << bad;
  }
}

TEST(CompileEquationXYZ, AcceptsOnlyXYAndZ) {
  const CountCase cases[] = {
      {"Y*X+SIN(Z)", 0, 0}, {"X+Y", 0, 0},  {"Y", 0, 0},
      {"2", 0, 0},          {"A*Y", 99, 1}, {"A+B+C+D+E+F+G+H+X", 99, 6},
  };
  for (const CountCase& c : cases) {
    std::string text = c.text;
    int16_t count = -7;
    int16_t error = -1;
    CompileEquationXYZ(TheCompiledFormula(), text, count, error);
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
  }
  std::string text = "Y**-1";
  int16_t count = 3;
  int16_t error = 0;
  CompileEquationXYZ(TheCompiledFormula(), text, count, error);
  EXPECT_EQ(error, 17);
  EXPECT_EQ(count, 3);
}

TEST(CompileEquationFree, AcceptsAnyLetterAndLeavesTheCount) {
  std::string text = "g*h+a*x+w";
  int16_t count = 5;
  int16_t error = -1;
  CompileEquationFree(TheCompiledFormula(), text, count, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(TheCompiledFormula().LetterCount, 5);
}

TEST(FormulaCompiler, EveryCompilationReplacesTheCode) {
  ASSERT_EQ(CompileAny("A*X+B"), 0);
  EXPECT_EQ(CompileAny("1+(2*X"), 16);
  const CompiledFormula& f = TheCompiledFormula();
  // The missing parenthesis is met before the 2 and the X of the group are stored, so only the
  // leading 1 is in the pool. A and B of the previous formula are gone.
  EXPECT_EQ(f.ConstantCount, 1);
  EXPECT_EQ(f.LetterCount, 0);
  EXPECT_EQ(CompileAny(""), 11);
  EXPECT_EQ(f.CodeLength, 0);
  EXPECT_EQ(f.ConstantCount, 0);
}

}  // namespace
}  // namespace korvelan

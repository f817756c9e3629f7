// The column evaluation gives, point by point and bit for bit, what the
// evaluations of one point give: the evaluator's values and error numbers,
// the gradient's partials and its "derivative undefined", the first failure
// at the same point, over formulas that reach every kind of step and
// columns that fail in the middle of a chunk and at its edges.

#include "formula/ColumnEvaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/Evaluator.h"
#include "formula/FormulaGradient.h"
#include "formula/FormulaNames.h"
#include "formula_test_util.h"
#include "platform/DebugChecks.h"

namespace korvelan {
namespace {

using formula_test::CompileAny;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A formula given by its text, or by a code list no compiler would write.
struct Program {
  std::string text;
  std::vector<int16_t> codes;  // used when not empty
  std::vector<double> constants;

  void Load() const {
    if (codes.empty()) {
      CompileAny(text);
      return;
    }
    CompiledFormula& f = TheCompiledFormula();
    f = CompiledFormula{};
    for (int16_t c : codes) f.Codes[++f.CodeLength] = c;
    for (double v : constants) f.Constants[++f.ConstantCount] = v;
    PrepareCompiledFormula(f);
  }
  std::string Name() const { return codes.empty() ? text : "codes " + text; }
};

// Every operator between every kind of operand (a letter, X, a constant, a
// computed value, on either side), every function, the powers of negative
// bases with whole and other exponents, the guards, and the edge formulas of
// the other evaluation tests.
std::vector<Program> Programs() {
  std::vector<Program> programs;
  for (const std::string& text : formula_test::EdgeFormulas()) programs.push_back({text, {}, {}});
  const char* const operators[] = {"+", "-", "*", "/", "**"};
  const char* const lefts[] = {"A", "X", "-3", "SIN(X)"};
  const char* const rights[] = {"B", "X", "0.5", "(X-B)"};
  for (const char* op : operators)
    for (const char* left : lefts)
      for (const char* right : rights)
        programs.push_back({std::string(left) + op + right + "+C", {}, {}});
  for (std::string_view name : FunctionNames) {
    programs.push_back({std::string(name) + "(A*X)", {}, {}});
    programs.push_back({"B+" + std::string(name) + "(X-C)*D", {}, {}});
  }
  for (const char* text :
       {"(-X)**A", "(-2)**(A*X)", "(X-3)**2", "(X-3)**0.5", "EXP(X*A)+1", "EXP(-X*A)",
        "X*A*1E18*1E18/1E-18", "A/(X-B)", "1/X", "A**(X-3)", "X**A**B", "X**0.5*A+X**0.5",
        "X**A-B*X**A", "C-B-A*X", "2/(X+A)", "3**X",
        // At X = 0 both partials along X are -0 (COS' slope there is -0): a
        // sum of two zero partials is +0 by the rules, -0 by plain addition.
        "COS(X*A)+COS(X*B)", "COS(X*A)*COS(X*B)"})
    programs.push_back({text, {}, {}});
  // Two values left (error 20), an operator without operands (3), a letter
  // without an operation (3) after a value, constants out of range.
  programs.push_back({"X X", {code::kLetterX, code::kLetterX}, {}});
  programs.push_back({"+", {code::kAdd}, {}});
  programs.push_back({"A SIN G", {code::kLetterA, FunctionCode(1), 37}, {}});
  programs.push_back({"inf X +", {code::kConstant, code::kLetterX, code::kAdd}, {kInf}});
  programs.push_back({"X nan *", {code::kLetterX, code::kConstant, code::kMultiply}, {kNaN}});
  return programs;
}

// X columns: the edge values repeated over two chunks, smooth columns of
// every size around a chunk, and a smooth column with one value that fails
// somewhere (overflow, division by zero, outside a domain, EXP beyond 80) or
// that needs more than the plain arithmetic where its neighbours do not (a
// signed zero, a function value below 1E-36, the magnitude guards) at the
// first lane, at the edges of a chunk and at the last lane.
std::vector<std::vector<double>> Columns() {
  std::vector<std::vector<double>> columns;
  std::vector<double> edges;
  while (edges.size() < kColumnChunk + 10)
    for (double x : formula_test::EdgeValues()) edges.push_back(x);
  columns.push_back(edges);
  const auto smooth = [](size_t n) {
    std::vector<double> xs(n);
    for (size_t i = 0; i < n; ++i) xs[i] = 0.37 + 0.0113 * static_cast<double>(i);
    return xs;
  };
  const size_t c = kColumnChunk;
  for (size_t n : {size_t{0}, size_t{1}, c - 1, c, c + 1, size_t{1000}})
    columns.push_back(smooth(n));
  for (double bad : {kInf, 0.0, -1.0, 81.0, -0.0, 1e-37, -3e-19, 2e19})
    for (size_t at : {size_t{0}, c - 1, c, c + 1, 2 * c + 1}) {
      std::vector<double> xs = smooth(2 * c + 2);
      xs[at] = bad;
      columns.push_back(xs);
    }
  return columns;
}

const std::vector<std::array<double, 6>>& Blocks() {
  static const std::vector<std::array<double, 6>> blocks = [] {
    std::vector<std::array<double, 6>> b = formula_test::EdgeBlocks();
    b.push_back({1.5, 0.3, -0.7, 0.25, 0.1, 2.0});
    b.push_back({2e38, 1, 1, 1, 1, 1});  // a coefficient beyond the 6-byte range
    return b;
  }();
  return blocks;
}

// One mask of each size 0..7.
constexpr PartialMask kMasks[] = {0,
                                  kPartialX,
                                  CoefficientPartial(1) | CoefficientPartial(3),
                                  kPartialX | CoefficientPartial(2) | CoefficientPartial(6),
                                  0x1E,
                                  kPartialX | 0x32,
                                  0x7E,
                                  kAllPartials};

// EvaluateColumn against EvaluateFormula point by point.
void ExpectValueColumn(const std::vector<double>& xs, const double* block,
                       const std::string& what) {
  std::vector<double> values(xs.size(), -7.0);
  size_t index = 12345;
  int16_t error = -1;
  EvaluateColumn(TheCompiledFormula(), xs, block, values, index, error);
  for (size_t i = 0; i < xs.size(); ++i) {
    int16_t expected_error = -1;
    const double expected = EvaluateFormula(TheCompiledFormula(), 0, xs[i], block, expected_error);
    if (expected_error != 0) {
      ASSERT_EQ(index, i) << what << " x = " << xs[i];
      ASSERT_EQ(error, expected_error) << what << " x = " << xs[i];
      return;
    }
    ASSERT_TRUE(SameBits(values[i], expected))
        << what << " point " << i << " x = " << xs[i] << ": " << values[i] << " vs " << expected;
  }
  ASSERT_EQ(index, xs.size()) << what;
  ASSERT_EQ(error, 0) << what;
}

// EvaluateGradientColumn against EvaluateFormulaGradient point by point.
void ExpectGradientColumn(const std::vector<double>& xs, const double* block, PartialMask wanted,
                          const std::string& what) {
  std::vector<double> values(xs.size(), -7.0);
  std::array<std::vector<double>, kDualParts> storage;
  PartialColumns partials;
  for (int p = 0; p < kDualParts; ++p) {
    if ((wanted >> p & 1) == 0) continue;
    storage[p].assign(xs.size(), -7.0);
    partials.column[p] = storage[p].data();
  }
  size_t index = 12345;
  int16_t error = -1;
  EvaluateGradientColumn(TheCompiledFormula(), xs, block, partials, values, index, error);
  for (size_t i = 0; i < xs.size(); ++i) {
    int16_t expected_error = -1;
    const FormulaGradient g =
        EvaluateFormulaGradient(TheCompiledFormula(), 0, xs[i], block, wanted, expected_error);
    if (expected_error != 0) {
      ASSERT_EQ(index, i) << what << " x = " << xs[i];
      ASSERT_EQ(error, expected_error) << what << " x = " << xs[i];
      return;
    }
    ASSERT_TRUE(SameBits(values[i], g.value)) << what << " point " << i << " x = " << xs[i];
    for (int p = 0; p < kDualParts; ++p) {
      if (partials.column[p] == nullptr) continue;
      const double expected = p == 0 ? g.x : g.coefficient[p];
      ASSERT_TRUE(SameBits(storage[p][i], expected))
          << what << " point " << i << " x = " << xs[i] << " part " << p << ": " << storage[p][i]
          << " vs " << expected;
    }
  }
  ASSERT_EQ(index, xs.size()) << what;
  ASSERT_EQ(error, 0) << what;
}

TEST(ColumnEvaluation, TheProgramsReachEveryKindOfStep) {
  std::array<bool, kStepKinds> reached{};
  for (const Program& program : Programs()) {
    program.Load();
    const CompiledFormula& f = TheCompiledFormula();
    for (int i = 0; i < f.StepCount; ++i) reached[static_cast<size_t>(f.Steps[i].kind)] = true;
  }
  for (int k = 1; k < kStepKinds; ++k) EXPECT_TRUE(reached[k]) << "step kind " << k;
}

TEST(ColumnEvaluation, ValuesAreTheEvaluatorsBitForBit) {
  const auto columns = Columns();
  for (const Program& program : Programs()) {
    program.Load();
    for (const auto& block : Blocks())
      for (const auto& xs : columns) {
        ExpectValueColumn(xs, block.data(), program.Name() + " N " + std::to_string(xs.size()));
        if (HasFatalFailure()) return;
      }
  }
  CompileAny("A*X+B");
  ExpectValueColumn({1, 2, 3}, nullptr, "no block");
}

TEST(ColumnEvaluation, GradientsAreTheScalarGradientsBitForBit) {
  const auto columns = Columns();
  for (const Program& program : Programs()) {
    program.Load();
    for (const auto& block : Blocks())
      for (PartialMask wanted : kMasks)
        for (const auto& xs : columns) {
          // Every size of mask on the edge values, a few on the long columns.
          const bool few = wanted == kMasks[1] || wanted == kMasks[4] || wanted == kMasks[5] ||
                           wanted == kMasks[6];
          if (few && &xs != &columns.front() && xs.size() > kColumnChunk + 1) continue;
          ExpectGradientColumn(xs, block.data(), wanted,
                               program.Name() + " mask " + std::to_string(wanted) + " N " +
                                   std::to_string(xs.size()));
          if (HasFatalFailure()) return;
        }
  }
}

// X to a constant power is kept from one call to the next (a fit evaluates
// the same points block after block): a call that differs from the last in
// the exponent, in one bit of one point, in the number of points, in the
// partials asked for or in the formula must not get the kept column, and a
// kept failure (a negative X to the power 0.5) fails at the same point again.
TEST(ColumnEvaluation, KeptPowersFollowTheirInputs) {
  std::vector<double> xs(13);
  for (size_t i = 0; i < xs.size(); ++i) xs[i] = 0.5 + 0.25 * static_cast<double>(i);
  std::vector<double> nudged = xs;
  nudged[7] = std::nextafter(nudged[7], 10.0);
  std::vector<double> negative = xs;
  negative[5] = -2;
  const std::vector<double> shorter(xs.begin(), xs.end() - 2);
  struct Call {
    const char* formula;
    const std::vector<double>* xs;
    PartialMask wanted;
  };
  const Call calls[] = {
      {"A*X**2+B", &xs, 0},
      {"A*X**2+B", &xs, 0},
      {"A*X**3+B", &xs, 0},
      {"A*X**3+B", &nudged, 0},
      {"A*X**3+B", &shorter, 0},
      {"A*X**3+B", &xs, kPartialX},
      {"A*X**3+B", &xs, CoefficientPartial(1)},
      {"A*X**3+B", &xs, kPartialX | CoefficientPartial(2)},
      {"A*X**3+B", &xs, 0},
      {"A*X**0.5+B", &negative, 0},
      {"A*X**0.5+B", &negative, CoefficientPartial(1)},
      {"A*X**0.5+B", &negative, 0},
      {"A*X**0.5+B", &xs, 0},
      {"B*X**3-X**2", &xs, 0},
      {"B*X**3-X**2", &xs, CoefficientPartial(2)},
  };
  const double blocks[2][6] = {{1.5, -0.25, 0, 0, 0, 0}, {-3, 2, 0, 0, 0, 0}};
  for (const Call& call : calls)
    for (const double* block : blocks) {
      CompileAny(call.formula);
      const std::string what = std::string(call.formula) + " mask " + std::to_string(call.wanted) +
                               " N " + std::to_string(call.xs->size());
      if (call.wanted == 0) {
        ExpectValueColumn(*call.xs, block, what);
      } else {
        ExpectGradientColumn(*call.xs, block, call.wanted, what);
      }
      if (HasFatalFailure()) return;
    }
}

// The batch fits evaluate parts of one column on several threads at once.
TEST(ColumnEvaluation, ThreadsEvaluateAtOnce) {
  CompileAny("A*EXP(-B*X)/(C+X**2)+SQRT(X)*D");
  const double block[6] = {2, 0.1, 3, 0.5, 0, 0};
  std::vector<double> xs(5000);
  for (size_t i = 0; i < xs.size(); ++i) xs[i] = 0.001 * static_cast<double>(i);
  std::vector<double> expected(xs.size()), expected_b(xs.size());
  PartialColumns one;
  one.column[2] = expected_b.data();
  size_t index = 0;
  int16_t error = -1;
  EvaluateGradientColumn(TheCompiledFormula(), xs, block, one, expected, index, error);
  ASSERT_EQ(error, 0) << "SQRT at 0 has no slope along X, which is not asked";
  ASSERT_EQ(index, xs.size());

  std::vector<std::vector<double>> values(4, std::vector<double>(xs.size()));
  std::vector<std::vector<double>> partial_b(4, std::vector<double>(xs.size()));
  std::vector<int16_t> errors(4, -1);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      PartialColumns columns;
      columns.column[2] = partial_b[t].data();
      size_t at = 0;
      for (int round = 0; round < 20; ++round)
        EvaluateGradientColumn(TheCompiledFormula(), xs, block, columns, values[t], at, errors[t]);
    });
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < 4; ++t) {
    EXPECT_EQ(errors[t], 0);
    EXPECT_EQ(std::memcmp(values[t].data(), expected.data(), xs.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(partial_b[t].data(), expected_b.data(), xs.size() * sizeof(double)), 0);
  }
}

// The monkey's step hook hears the column computing, once per chunk.
TEST(ColumnEvaluation, TellsTheStepHookOncePerChunk) {
  static int steps = 0;
  steps = 0;
  debug_checks::step_hook = [] { ++steps; };
  CompileAny("A*X");
  const std::vector<double> xs(2 * kColumnChunk + 1, 1.0);
  std::vector<double> values(xs.size());
  const double block[6] = {1};
  size_t index = 0;
  int16_t error = 0;
  EvaluateColumn(TheCompiledFormula(), xs, block, values, index, error);
  debug_checks::step_hook = nullptr;
  EXPECT_EQ(steps, 3);
}

}  // namespace
}  // namespace korvelan

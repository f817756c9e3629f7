// The engines evaluate F a column of points at a time, then read the
// columns point by point: a failure must still be reported at the point,
// and at the place within the point (F, then F at A + h, A - h, B + h, ...),
// where the point-by-point evaluation met it first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FitTestSupport.h"
#include "fit/LeastSquaresEngine.h"
#include "fit/NormalEquations.h"

namespace korvelan {
namespace {

using fittest::Adjust;
using fittest::Block;
using fittest::LambdaModel;
using fittest::Table;

// An evaluation of F = A*X + B at A = 1, B = 2 that gives an error number:
// "F" unperturbed, "A+" / "A-" / "B+" / "B-" at one coefficient moved by h.
struct Rule {
  std::string evaluation;
  double x;
  int16_t error;
};

std::string EvaluationOf(const double* c) {
  if (c[0] != 1) return c[0] > 1 ? "A+" : "A-";
  if (c[1] != 2) return c[1] > 2 ? "B+" : "B-";
  return "F";
}

LambdaModel FailingLine(const std::vector<Rule>& rules) {
  return LambdaModel([rules](double x, const double* c, int16_t& error) {
    for (const Rule& r : rules)
      if (r.x == x && r.evaluation == EvaluationOf(c)) error = r.error;
    return c[0] * x + c[1];
  });
}

TEST(FitColumns, TheFirstFailureIsReportedWhereThePointByPointRunMetIt) {
  struct Case {
    const char* name;
    std::vector<Rule> rules;
    int16_t status;
    int points_summed;  // the squared residuals in the returned sum
  };
  const Case cases[] = {
      {"a derivative at an earlier point than F", {{"F", 4, 5}, {"A+", 2, 6}}, 6, 2},
      {"F before the derivatives of its point", {{"F", 2, 5}, {"B-", 2, 6}}, 5, 1},
      {"A's minus before B's plus", {{"B+", 3, 7}, {"A-", 3, 8}}, 8, 3},
      {"the plus side before the minus side", {{"A-", 3, 8}, {"A+", 3, 9}}, 9, 3},
      {"a warning of the very last evaluation stays", {{"B-", 5, 1}}, 1, 5},
      {"a warning before it is forgotten", {{"B-", 4, 2}, {"F", 5, 1}}, 0, 5},
  };
  const Table table{{1, 2, 3, 4, 5}, {1, 1, 1, 1, 1}};
  for (const Case& c : cases) {
    const LambdaModel model = FailingLine(c.rules);
    CoefficientBlock block = Block({1, 2});
    NormalEquations eq;
    FitStatus status;
    const double s =
        BuildNormalEquations({model, table.points(), Adjust({0, 1})}, block, eq, status);
    EXPECT_EQ(status.number, c.status) << c.name;
    double expected = 0;  // residuals 1 - (x + 2)
    for (int i = 1; i <= c.points_summed; ++i) expected += (i + 1.0) * (i + 1.0);
    EXPECT_EQ(s, expected) << c.name;
    if (c.status <= 2) continue;
    // Least squares meets the same failure in its first pass.
    CoefficientBlock start = Block({1, 2});
    const FitSummary summary =
        LeastSquaresEngine({model, table.points(), Adjust({0, 1})}, start, {20});
    EXPECT_EQ(summary.status.number, c.status) << c.name;
    EXPECT_EQ(summary.passes, 1) << c.name;
    EXPECT_EQ(start, Block({1, 2})) << c.name;
  }
}

}  // namespace
}  // namespace korvelan
